# The browser build of the game: quorbit.html + .js + .wasm + .data (built by `make web`).
set(WEB_DIR ${CMAKE_SOURCE_DIR}/platform/web)

# The two faces the game draws with, cut down to the characters its texts use (Latin and
# punctuation; no text has symbols or arrows, which cost 66 KB of download) when fonttools is
# there.
set(WEB_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
set(SYSTEM_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(WEB_FONTS)
find_program(PYFTSUBSET pyftsubset)
foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(PYFTSUBSET)
    add_custom_command(OUTPUT ${WEB_FONT_DIR}/${face}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_FONT_DIR}
      COMMAND ${PYFTSUBSET} ${SYSTEM_FONT_DIR}/${face} --output-file=${WEB_FONT_DIR}/${face}
              --unicodes=U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+2212
              --layout-features=* --no-hinting --desubroutinize
      DEPENDS ${SYSTEM_FONT_DIR}/${face}
      COMMENT "Subsetting ${face} for the browser")
  else()
    add_custom_command(OUTPUT ${WEB_FONT_DIR}/${face}
      COMMAND ${CMAKE_COMMAND} -E copy ${SYSTEM_FONT_DIR}/${face} ${WEB_FONT_DIR}/${face}
      DEPENDS ${SYSTEM_FONT_DIR}/${face})
  endif()
  list(APPEND WEB_FONTS ${WEB_FONT_DIR}/${face})
endforeach()
add_custom_target(web_fonts DEPENDS ${WEB_FONTS})

# The download's copy of the assets (smaller files, the same names to the game).
set(WEB_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(WEB_ICON_DIR ${CMAKE_BINARY_DIR}/icons)  # beside the page: manifest, favicon, home screen
file(GLOB_RECURSE WEB_ASSET_INPUTS CONFIGURE_DEPENDS ${ASSET_DIR}/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/assets.stamp
  COMMAND ${WEB_DIR}/pack-assets.sh ${ASSET_DIR} ${WEB_ASSET_DIR} ${WEB_ICON_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/assets.stamp
  DEPENDS ${WEB_ASSET_INPUTS} ${WEB_DIR}/pack-assets.sh
  COMMENT "Packing the assets for the browser")
add_custom_target(web_assets DEPENDS ${CMAKE_BINARY_DIR}/assets.stamp)

# Shared by the game page and the frame measurement page.
function(quorbit_web_page target main)
  add_executable(${target} ${main} ${WEB_DIR}/PosixShims.cpp)
  target_link_libraries(${target} PRIVATE appcore)
  add_dependencies(${target} web_assets web_fonts)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -fexceptions
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    -sMINIFY_HTML=0
    "-sEXPORTED_RUNTIME_METHODS=[\"ccall\"]"
    "-sEXPORTED_FUNCTIONS=[\"_main\",\"_quorbit_web_visible\",\"_quorbit_web_inspect\",\"_quorbit_web_key\"]"
    # SHELL: keeps each flag with its value (CMake would merge the repeated flags).
    "SHELL:--js-library ${WEB_DIR}/library.js"
    "SHELL:--pre-js ${WEB_DIR}/pre.js"
    "SHELL:--shell-file ${WEB_DIR}/shell.html"
    "SHELL:--preload-file ${WEB_ASSET_DIR}@/assets"
    "SHELL:--preload-file ${WEB_FONT_DIR}/DejaVuSans.ttf@${SYSTEM_FONT_DIR}/DejaVuSans.ttf"
    "SHELL:--preload-file ${WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${SYSTEM_FONT_DIR}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${WEB_DIR}/library.js ${WEB_DIR}/pre.js ${WEB_DIR}/shell.html ${WEB_FONTS}
    ${CMAKE_BINARY_DIR}/assets.stamp)
endfunction()

quorbit_web_page(quorbit ${CMAKE_SOURCE_DIR}/app/WebMain.cpp)
# The app around the page: manifest, content-named files, the offline worker, compressed copies.
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
add_custom_command(TARGET quorbit POST_BUILD
  COMMAND ${NODE_EXECUTABLE} ${WEB_DIR}/pwa.mjs ${CMAKE_BINARY_DIR}
  COMMENT "Making the page an installable, offline app")
set_property(TARGET quorbit APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/pwa.mjs ${WEB_DIR}/sw.js)
# The frame-time measurement page (make bench-web); not part of the game's build.
quorbit_web_page(quorbit_measure ${CMAKE_SOURCE_DIR}/app/WebMain.cpp)
target_compile_definitions(quorbit_measure PRIVATE QUORBIT_WEB_MEASURE)
set_target_properties(quorbit_measure PROPERTIES EXCLUDE_FROM_ALL ON)
