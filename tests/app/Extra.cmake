add_dependencies(test_app skyperch)
target_compile_definitions(test_app PRIVATE SKYPERCH_BIN="$<TARGET_FILE:skyperch>")
