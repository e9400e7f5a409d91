# The server tests start the reference services in-process, and run the real binary once.
find_package(PostgreSQL REQUIRED)
target_link_libraries(test_${name} PRIVATE skyperch_server_lib PostgreSQL::PostgreSQL PkgConfig::HTTPLIB)
add_dependencies(test_${name} skyperch-server)
target_compile_definitions(test_${name} PRIVATE SKYPERCH_SERVER_BIN="$<TARGET_FILE:skyperch-server>")

# One PostgreSQL cluster for the whole ctest run (starting one takes a second or more): the
# postgresql.cluster fixture starts it and stops it at the end, and the
# tests find it through SKYPERCH_TEST_POSTGRES. A test binary run by hand starts its own.
add_executable(skyperch_test_postgres ${CMAKE_CURRENT_LIST_DIR}/cluster/PostgresCluster.cc)
target_include_directories(skyperch_test_postgres PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(skyperch_test_postgres PRIVATE PostgreSQL::PostgreSQL)
add_dependencies(test_${name} skyperch_test_postgres)
# It lives in the temporary folder, not the build folder: the server runs as an unprivileged
# user (nobody, when the tests run as root), who must reach it, and a socket's path has only
# about 100 bytes. One folder per build folder, named by a hash of its path.
string(MD5 build_hash "${CMAKE_CURRENT_BINARY_DIR}")
string(SUBSTRING "${build_hash}" 0 12 build_hash)
set(postgres_cluster /tmp/skyperch-pg-${build_hash})
add_test(NAME postgresql.cluster.start COMMAND skyperch_test_postgres start ${postgres_cluster})
add_test(NAME postgresql.cluster.stop COMMAND skyperch_test_postgres stop ${postgres_cluster})
set_tests_properties(postgresql.cluster.start PROPERTIES FIXTURES_SETUP postgresql_cluster)
set_tests_properties(postgresql.cluster.stop PROPERTIES FIXTURES_CLEANUP postgresql_cluster)
set(test_properties FIXTURES_REQUIRED postgresql_cluster
  ENVIRONMENT_MODIFICATION "SKYPERCH_TEST_POSTGRES=set:${postgres_cluster}")

# The same tests once more against PostgreSQL; the plain run is the SQLite one.
gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "postgresql/"
  TEST_FILTER "ReferenceServerTest.*:HostileClientTest.*:ServerStoreRanks.*:ServerProgram.*"
  PROPERTIES ENVIRONMENT "SKYPERCH_TEST_STORE=postgresql" ${test_properties})
