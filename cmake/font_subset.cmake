# The Japanese font that goes along with a release (the web page's data, the
# Windows folder's fonts/), cut down to the characters the game can draw:
# packaging/font_subset.py reads them from the sources, so it is cut again
# whenever a source changes. Debian's python and its python3-fonttools.
set(SEAHAUL_FONT_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with fontTools, for the font's subset")

# Makes `out` from `font` in every build (target seahaul_font).
function(seahaul_font_subset font out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp
       ${CMAKE_SOURCE_DIR}/src/*.h)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${SEAHAUL_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/packaging/font_subset.py
            ${CMAKE_SOURCE_DIR}/src ${font} ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/font_subset.py ${font} ${sources}
    COMMENT "Cutting the font down to the characters the game draws"
    VERBATIM)
  add_custom_target(seahaul_font ALL DEPENDS ${out})
endfunction()
