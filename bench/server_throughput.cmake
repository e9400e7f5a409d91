target_link_libraries(bench_${name} PRIVATE skyperch_server_lib)
