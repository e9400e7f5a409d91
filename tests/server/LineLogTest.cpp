// The batched log: every line of every thread arrives whole and in its thread's order, none is
// lost when the log closes, and a lone line does not wait for a batch to fill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/server/LineLog.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct LogFile {
  fs::path path = fs::temp_directory_path() / ("skyperch_linelog_" + std::to_string(::getpid()));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
  ~LogFile() {
    ::close(fd);
    fs::remove(path);
  }
  std::vector<std::string> Lines() const {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

TEST(LineLog, EveryLineOfEveryThreadArrivesInOrderWhenTheLogCloses) {
  LogFile file;
  constexpr int kThreads = 6, kLines = 3000;
  {
    // A small batch, so the writer runs many times while the threads add.
    server::LineLog log(file.fd, 1h, 4096);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kLines; ++i) log.Add("thread " + std::to_string(t) + " line " + std::to_string(i));
      });
    }
    for (std::thread& t : threads) t.join();
  }
  const std::vector<std::string> lines = file.Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::map<int, int> next;
  for (const std::string& l : lines) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(l.c_str(), "thread %d line %d", &t, &i), 2) << l;
    EXPECT_EQ(i, next[t]++) << l;
  }
}

TEST(LineLog, ALoneLineIsWrittenAfterTheDelayWithoutABatchOrAClose) {
  LogFile file;
  server::LineLog log(file.fd, 20ms);
  log.Add("first");
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (file.Lines().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(file.Lines(), std::vector<std::string>{"first"});
}

}  // namespace
