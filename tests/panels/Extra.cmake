# The ranking and rename tests run the game against the reference services in-process.
target_link_libraries(test_${name} PRIVATE skyperch_server_lib)
# The generated-panel test runs the panel generator and compares its output with the
# checked-in templates and icons.
add_dependencies(test_${name} skyperch_uigen)
target_compile_definitions(test_${name} PRIVATE SKYPERCH_UIGEN="$<TARGET_FILE:skyperch_uigen>")
# The text-fit checks measure with the game's font when the build has the window devices.
if(TARGET skyperch_engine_device)
  target_link_libraries(test_${name} PRIVATE skyperch_engine_device)
endif()
