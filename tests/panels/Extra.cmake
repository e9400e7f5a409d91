# The ranking and rename tests run the game against the reference services in-process.
target_link_libraries(test_${name} PRIVATE skyperch_server_lib)
