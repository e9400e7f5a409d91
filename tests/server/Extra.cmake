# The server tests start the reference services in-process, and run the real binary once.
target_link_libraries(test_${name} PRIVATE skyperch_server_lib)
add_dependencies(test_${name} skyperch-server)
target_compile_definitions(test_${name} PRIVATE SKYPERCH_SERVER_BIN="$<TARGET_FILE:skyperch-server>")
