# The Debian packages made by `cpack -G DEB` from the install components (Install.cmake):
# skyperch, skyperch-data and skyperch-server, installed under /usr. Two runs of cpack on the
# same commit give the same bytes: every time stamp is the commit's (CPackProject.cmake).
set(CPACK_PACKAGE_NAME skyperch)
set(CPACK_PACKAGE_VENDOR "The Skyperch developers")
set(CPACK_PACKAGE_CONTACT "The Skyperch developers <developers@skyperch.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SKYPERCH_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Installed with DESTDIR and the prefix /usr itself, so the install scripts see the prefix
# the package has (the game in /usr/games, the system unit, /etc/default).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data server)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)

# Linked libraries come from dpkg-shlibdeps; what is only opened at run time (the CJK font
# through fontconfig, the GL driver) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private library is found by path, not by the linker; shlibdeps must not look for it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/${SKYPERCH_INSTALL_PRIVATE_LIBDIR})
set(data_depends "skyperch-data (= ${PROJECT_VERSION}-${SKYPERCH_DEBIAN_REVISION})")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME skyperch)
set(CPACK_DEBIAN_GAME_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "${data_depends}, fonts-wqy-microhei | fonts-noto-cjk, libgl1-mesa-dri, ca-certificates")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "skyperch-server")
string(CONCAT CPACK_COMPONENT_GAME_DESCRIPTION
    "idle tower-building game\n"
    "Skyperch is a single-player idle tower-building game: a builder and up to\n"
    "three workers carry bricks up a staircase and lay them into the floor under\n"
    "construction. Every finished floor raises the tower and its earnings, and\n"
    "draws disasters, customers and messages. It runs in a desktop window or\n"
    "headless at full speed.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME skyperch-data)
set(CPACK_DEBIAN_DATA_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
string(CONCAT CPACK_COMPONENT_DATA_DESCRIPTION
    "data of the idle tower-building game Skyperch\n"
    "The templates, textures, sounds, tables, resource packs and pages of\n"
    "Skyperch, shared by the game (skyperch) and its local services\n"
    "(skyperch-server).")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME skyperch-server)
set(CPACK_DEBIAN_SERVER_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${data_depends}, adduser")
string(CONCAT CPACK_COMPONENT_SERVER_DESCRIPTION
    "local services of the idle tower-building game Skyperch\n"
    "The gateway, account and ranking, bonus and file services that Skyperch\n"
    "talks to, on one HTTP port, with the resource-pack tool. The systemd unit\n"
    "runs them as their own system user; it ships disabled.")

# CPack takes control files by their names; the conffiles list is copied to its name here.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/skyperch-server.conffiles
               ${PROJECT_BINARY_DIR}/packaging/debian/conffiles COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/skyperch-server.postinst
               ${PROJECT_BINARY_DIR}/packaging/debian/postinst COPYONLY FILE_PERMISSIONS
               OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/packaging/debian/postinst ${PROJECT_BINARY_DIR}/packaging/debian/conffiles)

configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake.in ${PROJECT_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProject.cmake)
include(CPack)
