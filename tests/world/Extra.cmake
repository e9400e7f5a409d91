# The generated-template test runs the generator and compares its output with the
# checked-in templates.
add_dependencies(test_${name} skyperch_worldgen)
target_compile_definitions(test_${name} PRIVATE SKYPERCH_WORLDGEN="$<TARGET_FILE:skyperch_worldgen>")
