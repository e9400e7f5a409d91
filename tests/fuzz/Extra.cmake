# The fuzz targets of every parser of outside or stored data. They are built into test_fuzz,
# which replays each target's corpus (corpus/<name>/); with SKYPERCH_FUZZ=ON each also gets
# its own binary fuzz_<name>: a libFuzzer target under clang (the "fuzz" preset), a replayer
# of the files it is given otherwise.
file(GLOB fuzz_target_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/targets/*.cc)
list(APPEND fuzz_target_sources ${PROJECT_SOURCE_DIR}/src/app/game/Config.cpp)
target_sources(test_fuzz PRIVATE ${fuzz_target_sources})
target_include_directories(test_fuzz PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_fuzz PRIVATE skyperch_server_lib)
target_compile_definitions(test_fuzz PRIVATE SKYPERCH_FUZZ_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus")

option(SKYPERCH_FUZZ "Build the fuzz targets" OFF)
if(SKYPERCH_FUZZ)
  add_library(skyperch_fuzz_targets STATIC ${fuzz_target_sources})
  target_include_directories(skyperch_fuzz_targets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(skyperch_fuzz_targets PUBLIC skyperch_game skyperch_server_lib nlohmann_json::nlohmann_json)
  set(fuzz_entries
    net_gateway NetGateway net_account NetAccount net_bonus NetBonus hotfix_list HotfixList
    hotfix_version HotfixVersion msgdata MsgData config Config pack PackManifest zip ZipArchive
    wav Wav png Png crash_report CrashReport server_bodies ServerBodies word_list WordList)
  set(fuzz_all)
  list(LENGTH fuzz_entries fuzz_count)
  math(EXPR fuzz_last "${fuzz_count} - 1")
  foreach(fuzz_i RANGE 0 ${fuzz_last} 2)
    math(EXPR fuzz_j "${fuzz_i} + 1")
    list(GET fuzz_entries ${fuzz_i} fuzz_name)
    list(GET fuzz_entries ${fuzz_j} fuzz_entry)
    add_executable(fuzz_${fuzz_name} ${CMAKE_CURRENT_LIST_DIR}/FuzzMain.cc)
    target_compile_definitions(fuzz_${fuzz_name} PRIVATE SKYPERCH_FUZZ_ENTRY=${fuzz_entry})
    target_link_libraries(fuzz_${fuzz_name} PRIVATE skyperch_fuzz_targets)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer)
      target_link_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer)
    else()
      target_sources(fuzz_${fuzz_name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/tables/fuzz/ReplayMain.cc)
    endif()
    list(APPEND fuzz_all fuzz_${fuzz_name})
  endforeach()
  add_custom_target(fuzz_all DEPENDS ${fuzz_all})
endif()
