# Whole-game tests across subsystems; the online one runs the reference services in-process.
target_link_libraries(test_${name} PRIVATE skyperch_server_lib)
