add_dependencies(test_events skyperch)
target_compile_definitions(test_events PRIVATE SKYPERCH_BIN="$<TARGET_FILE:skyperch>")
