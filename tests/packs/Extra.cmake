# The hot-update tests serve files built by the pack tool from a loopback HTTP server.
pkg_check_modules(PACKS_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_packs PRIVATE PkgConfig::PACKS_HTTPLIB)
add_dependencies(test_packs skyperch-packtool)
target_compile_definitions(test_packs PRIVATE SKYPERCH_PACKTOOL="$<TARGET_FILE:skyperch-packtool>")

# One run against the project's own file server (skyperch-server's library) and the real
# HTTP client.
if(TARGET skyperch_server_lib)
  target_link_libraries(test_packs PRIVATE skyperch_server_lib)
  target_compile_definitions(test_packs PRIVATE SKYPERCH_HAS_SERVER=1)
endif()
