# Extra link dependencies of the engine layer: libcurl for the HTTP client.
find_package(CURL REQUIRED)
target_link_libraries(skyperch_engine PRIVATE CURL::libcurl)

# Resource packs are zip archives.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(skyperch_engine PRIVATE PkgConfig::LIBZIP)
