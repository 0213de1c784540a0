# What `cmake --install` (and `make install`) lays out, in the places a desktop looks:
# the binary, its assets, the desktop entry and icons, the metainfo, the man page and the licence.
install(TARGETS quorbit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorbit)

# hicolor has folders for these of the sizes assetgen draws.
foreach(size 48 64 128 192 256 512)
  install(FILES ${ASSET_DIR}/Resources/AppIcon/icon_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${QUORBIT_APP_ID}.png)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/data/${QUORBIT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/data/${QUORBIT_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${QUORBIT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${QUORBIT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorbit)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/screenshots DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorbit)

# The man page is the --help and --version text, put into shape by help2man; data/quorbit.h2m
# adds the synopsis, a description, the environment and the files. Without help2man the game
# still builds; there is just no page.
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(QUORBIT_MAN_PAGE ${CMAKE_BINARY_DIR}/quorbit.6)
  # help2man takes a program without arguments: this one drops the help's own usage lines,
  # which the synopsis replaces.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/quorbit-for-help2man.sh
    CONTENT "#!/bin/sh\n'$<TARGET_FILE:quorbit>' \"$@\" | sed '/^usage:/,/^$/d'\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  add_custom_command(OUTPUT ${QUORBIT_MAN_PAGE}
    COMMAND ${HELP2MAN} --no-info --section=6 "--name=a puzzle of numbered blocks that merge and rise"
            --include=${CMAKE_SOURCE_DIR}/data/quorbit.h2m --output=${QUORBIT_MAN_PAGE}
            ${CMAKE_BINARY_DIR}/quorbit-for-help2man.sh
    DEPENDS quorbit ${CMAKE_SOURCE_DIR}/data/quorbit.h2m
    COMMENT "Writing the man page")
  add_custom_target(man_page ALL DEPENDS ${QUORBIT_MAN_PAGE})
  install(FILES ${QUORBIT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  set(QUORBIT_MAN_PAGE "")
  message(STATUS "help2man not found: building without the man page (scripts/install-deps.sh installs it)")
endif()
