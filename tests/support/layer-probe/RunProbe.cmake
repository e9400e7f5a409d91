# cmake -DPROBE_DIR= -DWORK_DIR= -DCXX= -DGENERATOR= -DINCLUDES=a|b|c -P RunProbe.cmake
# Configures and builds the probe with Allowed.cpp (must build) and Forbidden.cpp (must fail
# on the header it names, not on anything else).
function(build_probe name out_rc out_log)
  set(dir ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${dir})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${PROBE_DIR} -B ${dir} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DPROBE_SOURCE=${PROBE_DIR}/${name}.cpp "-DPROBE_INCLUDES=${INCLUDES}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The probe did not configure:\n${log}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_log} "${log}" PARENT_SCOPE)
endfunction()

build_probe(Allowed rc log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "An include the order allows did not build:\n${log}")
endif()
build_probe(Forbidden rc log)
if(rc EQUAL 0)
  message(FATAL_ERROR "An include against the order built")
endif()
if(NOT log MATCHES "game/ui/UIManager\\.h" OR NOT log MATCHES "(No such file|file not found)")
  message(FATAL_ERROR "The forbidden include failed for another reason:\n${log}")
endif()
message(STATUS "The build refuses game/ui from world/ and takes game/core and game/economy")
