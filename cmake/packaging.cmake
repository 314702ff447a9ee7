# Installing and packaging seahaul.
#
# Linux: `cmake --install` lays out the usual tree (the real program in
# libexec/seahaul/, a launcher as bin/seahaul, data in share/seahaul/, a
# .desktop file, AppStream metainfo and icons), and `cpack -G DEB` packs it
# as a .deb.
# Windows: `cmake --install` fills one flat folder that plays where it lies
# (programs, SDL DLLs, Image/, Music/, a fallback Japanese font, README and
# licences); scripts/release.sh zips it.

include(GNUInstallDirs)

# --- the icon, drawn by the game's own art code -------------------------------
# Debian's python: its PIL and numpy are the ones assets/ is made with.
set(SEAHAUL_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with PIL and numpy, for the icon")
set(_seahaul_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(_seahaul_icon_command ${SEAHAUL_PYTHON} ${CMAKE_SOURCE_DIR}/packaging/make_icon.py
    ${_seahaul_icon_dir} 64 256)

if(WIN32)
  # --- Windows: one folder ----------------------------------------------------
  # The fish on the .exe in Explorer. The Windows build is only ever made for
  # a release, so drawing the icon in the build costs no one anything.
  enable_language(RC)
  add_custom_command(
    OUTPUT ${_seahaul_icon_dir}/seahaul.ico
    COMMAND ${_seahaul_icon_command} --ico
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/make_icon.py
            ${CMAKE_SOURCE_DIR}/assets/creatures.py
            ${CMAKE_SOURCE_DIR}/assets/canvas.py
    COMMENT "Drawing the seahaul icon"
    VERBATIM)
  add_custom_target(seahaul_icon DEPENDS ${_seahaul_icon_dir}/seahaul.ico)
  # The manifest (resource type 24) declares per-monitor DPI awareness.
  set(_seahaul_manifest ${CMAKE_SOURCE_DIR}/packaging/windows/seahaul.manifest)
  file(WRITE ${CMAKE_BINARY_DIR}/seahaul-icon.rc
       "1 ICON \"${_seahaul_icon_dir}/seahaul.ico\"\n"
       "1 24 \"${_seahaul_manifest}\"\n")
  target_sources(seahaul PRIVATE ${CMAKE_BINARY_DIR}/seahaul-icon.rc)
  set_source_files_properties(${CMAKE_BINARY_DIR}/seahaul-icon.rc PROPERTIES
    OBJECT_DEPENDS "${_seahaul_icon_dir}/seahaul.ico;${_seahaul_manifest}")
  add_dependencies(seahaul seahaul_icon)

  # Windows has no fontconfig and few machines outside Japan have Meiryo, so a
  # freely licensed Japanese face goes along in fonts/.
  set(SEAHAUL_FALLBACK_FONT /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf
      CACHE FILEPATH "Japanese font shipped in fonts/ of the Windows folder")
  set(SEAHAUL_FALLBACK_FONT_LICENSE /usr/share/doc/fonts-vlgothic/copyright
      CACHE FILEPATH "Licence of SEAHAUL_FALLBACK_FONT")
  set(SEAHAUL_FALLBACK_FONT_NAME default.ttf
      CACHE STRING "File name of the fallback font in fonts/, as the game looks for it")
  foreach(file SEAHAUL_FALLBACK_FONT SEAHAUL_FALLBACK_FONT_LICENSE)
    if(NOT EXISTS ${${file}})
      message(FATAL_ERROR "${file} (${${file}}) is missing: apt-get install fonts-vlgothic")
    endif()
  endforeach()
  get_filename_component(_seahaul_font_file ${SEAHAUL_FALLBACK_FONT} NAME)
  set(SEAHAUL_FALLBACK_FONT_NOTE
      "${SEAHAUL_FALLBACK_FONT_NAME}: the Japanese font ${_seahaul_font_file}, only the characters the game draws")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in
                 ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)

  install(TARGETS seahaul seahaul-sim RUNTIME DESTINATION .)
  install(FILES $<TARGET_RUNTIME_DLLS:seahaul> DESTINATION .)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/Image DESTINATION .
          FILES_MATCHING PATTERN "*.png")
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/Music DESTINATION .
          FILES_MATCHING PATTERN "*.ogg")
  # Only the glyphs the game draws: 11 kB of the whole 4 MB.
  include(${CMAKE_CURRENT_LIST_DIR}/font_subset.cmake)
  seahaul_font_subset(${SEAHAUL_FALLBACK_FONT} ${CMAKE_BINARY_DIR}/fonts/${SEAHAUL_FALLBACK_FONT_NAME})
  install(FILES ${CMAKE_BINARY_DIR}/fonts/${SEAHAUL_FALLBACK_FONT_NAME} DESTINATION fonts)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  install(FILES ${SEAHAUL_FALLBACK_FONT_LICENSE} DESTINATION licenses/fonts
          RENAME ${_seahaul_font_file}.copyright.txt)
  # libstdc++, libgcc and winpthreads are linked into the programs.
  set(_seahaul_mingw_copyright /usr/share/doc/mingw-w64-x86-64-dev/copyright)
  if(EXISTS ${_seahaul_mingw_copyright})
    install(FILES ${_seahaul_mingw_copyright} DESTINATION licenses/mingw-w64
            RENAME copyright.txt)
  endif()
  if(SEAHAUL_WIN_DEPS_PREFIX AND EXISTS ${SEAHAUL_WIN_DEPS_PREFIX}/share/licenses)
    install(DIRECTORY ${SEAHAUL_WIN_DEPS_PREFIX}/share/licenses/ DESTINATION licenses)
  endif()
  return()
endif()

# --- Linux: the usual tree, and a .deb ----------------------------------------
set(_seahaul_game_dir ${CMAKE_INSTALL_LIBEXECDIR}/seahaul)
set(_seahaul_data_dir ${CMAKE_INSTALL_DATADIR}/seahaul)

# The launcher finds the program and the data relative to itself.
file(RELATIVE_PATH SEAHAUL_LAUNCHER_TO_GAME
     /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${_seahaul_game_dir}/seahaul)
file(RELATIVE_PATH SEAHAUL_LAUNCHER_TO_DATA
     /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${_seahaul_data_dir})
configure_file(${CMAKE_SOURCE_DIR}/packaging/seahaul-launcher.sh.in
               ${CMAKE_BINARY_DIR}/launcher/seahaul @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS seahaul RUNTIME DESTINATION ${_seahaul_game_dir})
install(TARGETS seahaul-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/seahaul DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Image DESTINATION ${_seahaul_data_dir}
        FILES_MATCHING PATTERN "*.png")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Music DESTINATION ${_seahaul_data_dir}
        FILES_MATCHING PATTERN "*.ogg")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/seahaul.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# What software centres show about the game; its <launchable> names the
# .desktop file above.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.seahaul.seahaul.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Drawn when installing, not in every build: the art code it borrows is
# free to change, and only a release should wait for it.
set(_seahaul_icon_code "execute_process(COMMAND")
foreach(arg IN LISTS _seahaul_icon_command)
  string(APPEND _seahaul_icon_code " \"${arg}\"")
endforeach()
install(CODE "${_seahaul_icon_code} COMMAND_ERROR_IS_FATAL ANY)")
foreach(size 64 256)
  install(FILES ${_seahaul_icon_dir}/seahaul-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME seahaul.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seahaul)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade fishing game: feed the fish, then haul them in")
set(CPACK_PACKAGE_DESCRIPTION
    "A fisher walks along a pier above the sea. Feed the fish so they grow from egg\n\
to young fish, tuna and shark, let the tunas lay eggs and the sea fill up, then\n\
throw the net into the crowd: one big haul scores far more than many small ones.\n\
Each player's best score is kept in ~/.local/share/seahaul.")
set(CPACK_PACKAGE_CONTACT "seahaul developers <seahaul@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the programs link (libsdl2-2.0-0,
# libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0, libfontconfig1,
# libstdc++6, libc6) with the versions the build saw. The game's Japanese
# texts also need a font that has the glyphs, which no library depends on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-vlgothic | fonts-ipafont-gothic")
include(CPack)
