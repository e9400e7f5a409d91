# The hot-update tests serve files built by the pack tool from a loopback HTTP server.
pkg_check_modules(PACKS_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_packs PRIVATE PkgConfig::PACKS_HTTPLIB)
add_dependencies(test_packs skyperch-packtool)
target_compile_definitions(test_packs PRIVATE SKYPERCH_PACKTOOL="$<TARGET_FILE:skyperch-packtool>")
