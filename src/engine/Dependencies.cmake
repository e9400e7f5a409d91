# Extra link dependencies of the engine layer: libcurl for the HTTP client.
find_package(CURL REQUIRED)
target_link_libraries(skyperch_engine PRIVATE CURL::libcurl)
