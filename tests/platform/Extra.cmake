# The whole platform binary as one more test, so `ctest -R platform` runs it.
add_test(NAME platform_all COMMAND test_platform)
set_tests_properties(platform_all PROPERTIES ENVIRONMENT "QUSDK_QUIET=1")
# The binding's tests open the desktop stand-in of the native library.
add_dependencies(test_${name} qusdk)
