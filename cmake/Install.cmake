# What `cmake --install` puts where (see Layout.cmake), and the Debian package made from it
# by `cpack -G DEB`. The programs install their own targets next to their definitions.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/Resources ${PROJECT_SOURCE_DIR}/assets/StreamingAssets
                  ${PROJECT_SOURCE_DIR}/assets/pages
        DESTINATION ${SKYPERCH_INSTALL_DATADIR})

set(SKYPERCH_APP_ID org.skyperch.Skyperch)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${SKYPERCH_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${SKYPERCH_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${SKYPERCH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${SKYPERCH_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The server's unit ships but is not enabled: nothing in the package turns it on.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/skyperch-server.service
        DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package installs under /usr whatever the configured prefix; the programs find their
# files relative to themselves, so both work.
set(CPACK_PACKAGE_NAME skyperch)
set(CPACK_PACKAGE_VENDOR "The Skyperch developers")
set(CPACK_PACKAGE_CONTACT "The Skyperch developers <skyperch@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle tower-building game")
set(CPACK_PACKAGE_DESCRIPTION
  "Skyperch is a single-player idle tower-building game: a builder and up to three workers\n"
  "carry bricks up a staircase and lay them into the floor under construction. The package\n"
  "holds the game, its local services (skyperch-server, with a systemd unit that is off by\n"
  "default) and the resource-pack tool.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Linked libraries come from dpkg-shlibdeps; what is only opened at run time (the CJK font
# through fontconfig, the GL driver) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk, libgl1-mesa-dri, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The private library is found by path, not by the linker; shlibdeps must not look for it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/${SKYPERCH_INSTALL_PRIVATE_LIBDIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
