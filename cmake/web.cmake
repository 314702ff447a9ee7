# The WebAssembly build, with Debian's emscripten:
#
#   emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
#     -DSEAHAUL_WEB_DEPS_PREFIX=<what scripts/build-web-deps.sh printed>
#
# (scripts/emscripten-env.sh first, for Debian's emscripten under another
# node.) Makes:
#   seahaul.js, seahaul.wasm, seahaul.data   the game, for web/index.html;
#                                            the .data holds Image/, Music/
#                                            and the Japanese font's subset
#   seahaul-sim.js, seahaul-sim.wasm         the simulator, for node, on the
#                                            real files of its working folder
# scripts/release.sh --web puts the first with the page into a zip.

if(NOT SEAHAUL_WEB_DEPS_PREFIX AND DEFINED ENV{SEAHAUL_WEB_DEPS_PREFIX})
  set(SEAHAUL_WEB_DEPS_PREFIX $ENV{SEAHAUL_WEB_DEPS_PREFIX})
endif()
if(NOT SEAHAUL_WEB_DEPS_PREFIX)
  message(FATAL_ERROR "SEAHAUL_WEB_DEPS_PREFIX: run scripts/build-web-deps.sh and pass what it printed")
endif()

# Rebuilt libraries land in a new prefix beside the old one: what the cache
# found in another prefix (the packages' folders, FreeType's files) is looked
# for again rather than linked on.
get_filename_component(_seahaul_web_deps_root ${SEAHAUL_WEB_DEPS_PREFIX} DIRECTORY)
get_cmake_property(_seahaul_cached CACHE_VARIABLES)
foreach(name IN LISTS _seahaul_cached)
  string(FIND "${${name}}" "${_seahaul_web_deps_root}/" in_root)
  string(FIND "${${name}}" "${SEAHAUL_WEB_DEPS_PREFIX}" in_prefix)
  if(in_root GREATER_EQUAL 0 AND in_prefix LESS 0 AND
     NOT name STREQUAL "SEAHAUL_WEB_DEPS_PREFIX")
    unset(${name} CACHE)
  endif()
endforeach()

# Emscripten's toolchain looks for packages only under its roots, and its own
# comes with an SDL2 package that would fetch SDL2 from the internet ("ports"):
# ours goes first.
list(PREPEND CMAKE_FIND_ROOT_PATH ${SEAHAUL_WEB_DEPS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${SEAHAUL_WEB_DEPS_PREFIX})

# A browser has no fonts to offer a page's program: this one goes along, with
# only the glyphs the game draws (a few kilobytes of the whole 4 MB).
set(SEAHAUL_WEB_FONT /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf
    CACHE FILEPATH "Japanese font packed with the web build as fonts/default.ttf")
if(NOT EXISTS ${SEAHAUL_WEB_FONT})
  message(FATAL_ERROR "SEAHAUL_WEB_FONT (${SEAHAUL_WEB_FONT}) is missing: apt-get install fonts-vlgothic")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/font_subset.cmake)

# Only static builds of the libraries exist; their packages name the targets
# after that.
function(seahaul_web_static_aliases)
  foreach(pair SDL2::SDL2=SDL2::SDL2-static
               SDL2_image::SDL2_image=SDL2_image::SDL2_image-static
               SDL2_mixer::SDL2_mixer=SDL2_mixer::SDL2_mixer-static
               SDL2_ttf::SDL2_ttf=SDL2_ttf::SDL2_ttf-static)
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 wanted)
    list(GET pair 1 static)
    if(NOT TARGET ${wanted} AND TARGET ${static})
      set_target_properties(${static} PROPERTIES IMPORTED_GLOBAL TRUE)
      add_library(${wanted} ALIAS ${static})
    endif()
  endforeach()
endfunction()

function(seahaul_web_targets)
  set_target_properties(seahaul seahaul-sim PROPERTIES SUFFIX .js)

  file(GLOB data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Image/*.png
       ${CMAKE_SOURCE_DIR}/Music/*.ogg)
  set(pack)
  foreach(file IN LISTS data)
    file(RELATIVE_PATH inside ${CMAKE_SOURCE_DIR} ${file})
    list(APPEND pack "SHELL:--preload-file ${file}@/${inside}")
  endforeach()
  set(font ${CMAKE_BINARY_DIR}/fonts/default.ttf)
  seahaul_font_subset(${SEAHAUL_WEB_FONT} ${font})
  add_dependencies(seahaul seahaul_font)
  list(APPEND pack "SHELL:--preload-file ${font}@/fonts/default.ttf")

  target_link_options(seahaul PRIVATE
    -sENVIRONMENT=web
    # JavaScript helpers SDL2's browser code calls, which Emscripten adds only
    # for its own download of SDL2 (a file: their names begin with "$").
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl2-js-functions.txt
    # The frame loop stays a loop: each wait for the next frame hands the page
    # back to the browser and resumes from a timer. Code that never waits
    # (the picture, sound and font decoders, SDL's pixel converters) is left
    # as it is, which makes the sounds decode several times faster. The
    # waits are reached by plain calls only (SDL's own are switched off, see
    # window_display.cpp), so calls through pointers need no pausing:
    # Asyncify then instruments about eighty functions rather than all that
    # call through a pointer, 0.4 MB of the program.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IGNORE_INDIRECT
    -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/web/asyncify-no-pause.txt
    -sALLOW_MEMORY_GROWTH
    # The page makes the WebGL context while the files download.
    -sGL_PREINITIALIZED_CONTEXT
    # The page starts the game on the player's first click or key, when the
    # browser lets sound play.
    -sINVOKE_RUN=0 "SHELL:-sEXPORTED_RUNTIME_METHODS=callMain,UTF8ToString"
    # What the page asks of the game (src/shell/page_exports.cpp).
    "SHELL:-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_seahaul_score,_seahaul_on_result_screen,_seahaul_biggest_haul,_seahaul_seed,_seahaul_seed_named,_seahaul_sea_date,_seahaul_read_seed,_seahaul_most_recording_bytes,_seahaul_settings_language,_seahaul_press_gear,_seahaul_share_fragment,_seahaul_share_text,_seahaul_read_link,_seahaul_link_refusal,_seahaul_board_name,_seahaul_keep_board_name,_seahaul_name_refusal,_seahaul_board_refusal,_seahaul_board_round"
    -lidbfs.js -sFORCE_FILESYSTEM
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    ${pack})
  set_property(TARGET seahaul APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/sdl2-js-functions.txt
               ${CMAKE_SOURCE_DIR}/web/asyncify-no-pause.txt ${data} ${font})

  # The simulator reads and writes the real files where node runs it, and
  # opens SDL's Web Audio device on stand-ins for the browser's objects.
  target_link_options(seahaul-sim PRIVATE
    -sENVIRONMENT=node -sNODERAWFS -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl2-js-functions.txt
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/node-audio.js")
  set_property(TARGET seahaul-sim APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_SOURCE_DIR}/web/node-audio.js ${CMAKE_SOURCE_DIR}/web/sdl2-js-functions.txt)
endfunction()
