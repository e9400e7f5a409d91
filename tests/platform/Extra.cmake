# The whole platform binary as one more test, so `ctest -R platform` runs it.
add_test(NAME platform_all COMMAND test_platform)
set_tests_properties(platform_all PROPERTIES ENVIRONMENT "QUSDK_QUIET=1")
