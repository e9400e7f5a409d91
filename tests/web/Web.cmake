# The browser tests (tests/web, node's test runner): only where the browser build can be made
# and run, that is with Debian's emscripten, chromium and Node.js. tools/web.sh writes the
# build they load; tools/test.sh makes it and installs playwright-core before ctest runs.
find_program(SKYPERCH_EMCC emcc)
find_program(SKYPERCH_CHROMIUM chromium)
find_program(SKYPERCH_NODE node)
set(SKYPERCH_WEB_DIR ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "The browser build the browser tests load")
if(SKYPERCH_EMCC AND SKYPERCH_CHROMIUM AND SKYPERCH_NODE AND TARGET skyperch-server AND TARGET skyperch)
  add_test(NAME web.browser
    COMMAND ${SKYPERCH_NODE} --test ${CMAKE_CURRENT_LIST_DIR}/game.test.mjs
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  # Software-drawn WebGL wants the cores to itself.
  set_tests_properties(web.browser PROPERTIES RUN_SERIAL TRUE TIMEOUT 600
    ENVIRONMENT "SKYPERCH_SERVER=$<TARGET_FILE:skyperch-server>;SKYPERCH_GAME=$<TARGET_FILE:skyperch>;SKYPERCH_WEB_DIR=${SKYPERCH_WEB_DIR};CHROMIUM=${SKYPERCH_CHROMIUM}")
endif()
