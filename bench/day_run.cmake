# The benchmark plays the programs themselves: the game and the reference server.
add_dependencies(bench_${name} skyperch skyperch-server)
target_compile_definitions(bench_${name} PRIVATE SKYPERCH_BIN="$<TARGET_FILE:skyperch>"
  SKYPERCH_SERVER_BIN="$<TARGET_FILE:skyperch-server>")
