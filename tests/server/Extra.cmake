# The server tests start the reference services in-process, and run the real binary once.
find_package(PostgreSQL REQUIRED)
target_link_libraries(test_${name} PRIVATE skyperch_server_lib PostgreSQL::PostgreSQL PkgConfig::HTTPLIB)
add_dependencies(test_${name} skyperch-server)
target_compile_definitions(test_${name} PRIVATE SKYPERCH_SERVER_BIN="$<TARGET_FILE:skyperch-server>")
# The same tests once more against PostgreSQL (a cluster started by the test process itself);
# the plain run is the SQLite one.
gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "postgresql/"
  TEST_FILTER "ReferenceServerTest.*:HostileClientTest.*:ServerStoreRanks.*:ServerProgram.*"
  PROPERTIES ENVIRONMENT "SKYPERCH_TEST_STORE=postgresql")
