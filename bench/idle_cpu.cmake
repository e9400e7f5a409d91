# Frame-time benchmarks draw through the window devices.
if(TARGET skyperch_engine_device)
  target_link_libraries(bench_${name} PRIVATE skyperch_engine_device)
endif()
