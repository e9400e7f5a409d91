# Extra link dependencies of the engine layer: libcurl for the HTTP client, OpenSSL for MD5.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
target_link_libraries(skyperch_engine PRIVATE CURL::libcurl OpenSSL::Crypto)

# Resource packs are zip archives.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(skyperch_engine PRIVATE PkgConfig::LIBZIP)
