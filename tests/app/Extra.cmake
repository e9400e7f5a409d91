add_dependencies(test_app skyperch)
target_compile_definitions(test_app PRIVATE SKYPERCH_BIN="$<TARGET_FILE:skyperch>")
if(TARGET skyperch_uipreview)
  add_dependencies(test_app skyperch_uipreview)
  target_compile_definitions(test_app PRIVATE SKYPERCH_UIPREVIEW_BIN="$<TARGET_FILE:skyperch_uipreview>")
endif()
# The first-play tests serve the package from a loopback server (tests/packs' doubles).
pkg_check_modules(APP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_app PRIVATE PkgConfig::APP_HTTPLIB SQLite::SQLite3)
# The nickname test names a new player through the reference gateway, in-process.
target_link_libraries(test_app PRIVATE skyperch_server_lib)
# The display-loss tests destroy the game's window from a client of their own.
pkg_check_modules(APP_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(test_app PRIVATE PkgConfig::APP_X11)
# The panel pictures are rendered once per ctest run (the panels.preview fixture) instead of
# once per panel's test process; a test binary run by hand renders its own.
if(TARGET skyperch_uipreview)
  set(panel_preview ${CMAKE_CURRENT_BINARY_DIR}/panel-preview)
  add_test(NAME panels.preview
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/panel-preview.sh ${panel_preview} $<TARGET_FILE:skyperch_uipreview>)
  set_tests_properties(panels.preview PROPERTIES FIXTURES_SETUP panel_preview)
  set(test_properties FIXTURES_REQUIRED panel_preview
    ENVIRONMENT_MODIFICATION "SKYPERCH_TEST_PANEL_PREVIEW=set:${panel_preview}")
endif()
