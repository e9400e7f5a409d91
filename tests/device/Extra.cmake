# The windowed checks need the SDL/GL devices when the build has them.
if(TARGET skyperch_engine_device)
  target_link_libraries(test_device PRIVATE skyperch_engine_device)
endif()
