// Thread-sanitizer builds only: cpp-httplib comes from Debian uninstrumented, so what the
// sanitizer sees inside it (the test peers' worker threads) is not reliable.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n"
         "race:libcpp-httplib.so\n";
}
