# Extra link dependencies of the engine layer: libcurl for the HTTP client, OpenSSL for MD5.
# A browser build fetches through the page and takes MD5 from libmd.
if(EMSCRIPTEN)
  find_library(LIBMD_LIBRARY md REQUIRED)
  target_link_libraries(skyperch_engine PRIVATE ${LIBMD_LIBRARY})
  target_compile_definitions(skyperch_engine PRIVATE SKYPERCH_MD5_LIBMD=1)
else()
  find_package(CURL REQUIRED)
  find_package(OpenSSL REQUIRED)
  target_link_libraries(skyperch_engine PRIVATE CURL::libcurl OpenSSL::Crypto)
endif()

# Resource packs are zip archives.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(skyperch_engine PRIVATE PkgConfig::LIBZIP)
