target_link_libraries(bench_${name} PRIVATE skyperch_server_lib PkgConfig::HTTPLIB)
target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/server)
find_package(PostgreSQL REQUIRED)
target_link_libraries(bench_${name} PRIVATE PostgreSQL::PostgreSQL)
