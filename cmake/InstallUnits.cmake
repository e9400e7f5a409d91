# Run by `cmake --install` for the server component, once the prefix is known. Under /usr (the
# package) and /usr/local: the system unit where systemd looks for it, and under /usr the
# commented defaults file it reads. Anywhere else: a user unit in share/systemd/user, which a
# user's systemd finds for the prefix ~/.local (as $XDG_DATA_HOME/systemd/user).
if(SKYPERCH_SYSTEM_INSTALL)
  file(INSTALL ${SKYPERCH_UNITS_DIR}${CMAKE_INSTALL_PREFIX}/skyperch-server.service
       DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    file(INSTALL ${SKYPERCH_PACKAGING_SOURCE_DIR}/skyperch-server.default DESTINATION /etc/default
         RENAME skyperch-server)
  endif()
else()
  set(SKYPERCH_SERVER_PATH ${CMAKE_INSTALL_PREFIX}/${SKYPERCH_INSTALL_BINDIR}/skyperch-server)
  set(unit ${SKYPERCH_UNITS_DIR}/user/skyperch-server.service)
  file(WRITE ${unit} "[Unit]
Description=Skyperch local services for this user (gateway, account, bonus, file server)
Documentation=man:skyperch-server(1)

[Service]
Type=simple
# Settings as in the system's defaults file: SKYPERCH_SERVER_OPTIONS, SKYPERCH_BONUS_KEY.
EnvironmentFile=-%E/skyperch-server/defaults
ExecStart=${SKYPERCH_SERVER_PATH} $SKYPERCH_SERVER_OPTIONS
Restart=on-failure
UMask=0077
NoNewPrivileges=yes
LockPersonality=yes
RestrictRealtime=yes

[Install]
WantedBy=default.target
")
  file(INSTALL ${unit} DESTINATION ${CMAKE_INSTALL_PREFIX}/share/systemd/user)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "$ENV{HOME}/.local")
    message(STATUS "The user unit is in ${CMAKE_INSTALL_PREFIX}/share/systemd/user; systemd finds it there "
                   "when that share folder is in XDG_DATA_DIRS, or link it into ~/.config/systemd/user")
  endif()
endif()
