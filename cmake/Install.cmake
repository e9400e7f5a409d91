# What `cmake --install` puts where (see Layout.cmake), in three components that CPack makes
# into three Debian packages, split as Debian splits games:
#   game   -> skyperch         the game, its native library, desktop entry, icons, metainfo
#   data   -> skyperch-data    the game's data (arch all), shared by the game and the server
#   server -> skyperch-server  the local services, the pack tool, the systemd unit, its user
set(SKYPERCH_APP_ID org.skyperch.Skyperch)

# Decided when installing, from the prefix: under /usr and /usr/local the game goes to games/
# (where Debian's games are, on every user's PATH) and the system unit with its defaults file
# is installed; anywhere else (a home, a scratch folder) the game goes to bin/ beside the other
# programs and the server gets a user unit where the user's systemd looks.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?$")
    set(SKYPERCH_SYSTEM_INSTALL TRUE)
    set(SKYPERCH_GAMEDIR games)
  else()
    set(SKYPERCH_SYSTEM_INSTALL FALSE)
    set(SKYPERCH_GAMEDIR bin)
  endif()
]] ALL_COMPONENTS)

# The game. Its data is found from the program by relative steps (Layout.cmake): games/ and
# bin/ stand at the same depth, so both layouts find it.
install(TARGETS skyperch RUNTIME DESTINATION "\${SKYPERCH_GAMEDIR}" COMPONENT game)
install(TARGETS qusdk LIBRARY DESTINATION ${SKYPERCH_INSTALL_PRIVATE_LIBDIR} COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${SKYPERCH_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${SKYPERCH_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${SKYPERCH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${SKYPERCH_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)

# The data.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/Resources ${PROJECT_SOURCE_DIR}/assets/StreamingAssets
                  ${PROJECT_SOURCE_DIR}/assets/pages
        DESTINATION ${SKYPERCH_INSTALL_DATADIR} COMPONENT data)

# The server and the pack tool that fills its files folder.
install(TARGETS skyperch-server skyperch-packtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
# The units are chosen when installing (InstallUnits.cmake); the system unit's ExecStart is
# absolute, so it is written for both system prefixes here.
foreach(prefix IN ITEMS /usr /usr/local)
  set(SKYPERCH_SERVER_PATH ${prefix}/${CMAKE_INSTALL_BINDIR}/skyperch-server)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/skyperch-server.service.in
                 ${PROJECT_BINARY_DIR}/packaging/units${prefix}/skyperch-server.service @ONLY)
endforeach()
install(CODE "
  set(SKYPERCH_UNITS_DIR \"${PROJECT_BINARY_DIR}/packaging/units\")
  set(SKYPERCH_PACKAGING_SOURCE_DIR \"${PROJECT_SOURCE_DIR}/packaging\")
  set(SKYPERCH_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallUnits.cmake\")
" COMPONENT server)

# Man pages from the programs' own --help, so they cannot drift from it.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man_pages)
  foreach(entry IN ITEMS "skyperch:6:the idle tower-building game:game"
                         "skyperch-server:1:the game's local services:server"
                         "skyperch-packtool:1:build the game's resource packs and lists:server")
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 section)
    list(GET entry 2 summary)
    list(GET entry 3 component)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.${section})
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SKYPERCH_RELEASE_EPOCH} ASAN_OPTIONS=detect_leaks=0
              ${HELP2MAN} --no-info --section ${section} --name "${summary}" --output ${page} $<TARGET_FILE:${program}>
      COMMAND gzip -9 -n -f ${page}
      DEPENDS ${program}
      COMMENT "Writing the ${program}(${section}) man page"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endforeach()
  add_custom_target(man-pages ALL DEPENDS ${man_pages})
else()
  message(STATUS "help2man not found: no man pages (tools/install-deps.sh test installs it)")
endif()

# Each package's documentation: the licence, the Debian changelog; the README with the game
# and with the server, whose operator sections it holds.
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${changelog_gz})
foreach(entry IN ITEMS skyperch:game skyperch-data:data skyperch-server:server)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 package)
  list(GET entry 1 component)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/skyperch COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/skyperch-server COMPONENT server)

# `uninstall` removes what the last `cmake --install` of this tree put in place.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files")

include(${PROJECT_SOURCE_DIR}/cmake/Package.cmake)
