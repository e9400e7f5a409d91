# The persistence tests run the game as a separate process, some with a preloaded library
# that kills it at a chosen write.
add_library(skyperch_killshim SHARED ${CMAKE_CURRENT_LIST_DIR}/killshim.c)
target_link_libraries(skyperch_killshim PRIVATE ${CMAKE_DL_LIBS})
# The shim must not carry a sanitizer runtime of its own: it is loaded before the game's.
target_compile_options(skyperch_killshim PRIVATE -fno-sanitize=all)
target_link_options(skyperch_killshim PRIVATE -fno-sanitize=all)
add_dependencies(test_economy skyperch skyperch_killshim)
target_compile_definitions(test_economy PRIVATE SKYPERCH_BIN="$<TARGET_FILE:skyperch>"
  SKYPERCH_KILLSHIM="$<TARGET_FILE:skyperch_killshim>")
