# The table tests also check the pack tool's table compiler, built in here.
target_sources(test_tables PRIVATE ${PROJECT_SOURCE_DIR}/tools/packtool/TableCompiler.cpp)
target_include_directories(test_tables PRIVATE ${PROJECT_SOURCE_DIR}/tools/packtool)
target_compile_definitions(test_tables PRIVATE
  SKYPERCH_TABLE_SOURCE="${PROJECT_SOURCE_DIR}/tools/packtool/BuriedPoint.txt"
  SKYPERCH_TABLE_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus")

# The table reader's fuzz target, off by default. With clang it is a libFuzzer target
# (fuzz_tables CORPUS_DIR); otherwise a driver that replays the files it is given.
option(SKYPERCH_FUZZ "Build the fuzz targets" OFF)
if(SKYPERCH_FUZZ)
  set(fuzz_dir ${CMAKE_CURRENT_LIST_DIR}/fuzz)
  add_executable(fuzz_tables ${fuzz_dir}/TableFuzz.cc
    ${PROJECT_SOURCE_DIR}/src/game/resources/TableReader.cpp
    ${PROJECT_SOURCE_DIR}/src/game/resources/BinDataReader.cpp)
  target_link_libraries(fuzz_tables PRIVATE skyperch_game)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(fuzz_tables PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_tables PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(fuzz_tables PRIVATE ${fuzz_dir}/ReplayMain.cc)
  endif()
endif()
