// The PostgreSQL cluster one ctest run's server tests share (the postgresql.cluster fixture):
//   skyperch_test_postgres start FOLDER   starts it there, stopped when ctest ends at the latest
//   skyperch_test_postgres stop FOLDER    stops it and removes the folder
// A .cc file, so the folder's test binary does not take it in.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TestStores.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
    std::fprintf(stderr, "usage: %s start|stop FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  if (std::string(argv[1]) == "stop") {
    teststores::TempPostgres::StopIn(folder);
    return 0;
  }
  if (teststores::PostgresBinaries().empty()) {
    // The tests skip (or say why) themselves.
    std::printf("PostgreSQL is not installed: no shared cluster\n");
    return 0;
  }
  std::string why;
  // The test runner started this process: the cluster lives no longer than the run.
  if (!teststores::TempPostgres::StartIn(folder, ::getppid(), why)) {
    std::fprintf(stderr, "cannot start the shared PostgreSQL cluster: %s\n", why.c_str());
    return 1;
  }
  std::printf("PostgreSQL cluster running in %s\n", folder.c_str());
  return 0;
}
