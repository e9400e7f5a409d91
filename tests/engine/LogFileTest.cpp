// The log file: every line is in the file as soon as it is written, also when the process
// dies right after, and lines from several threads stay whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "support/TempDir.h"

namespace {

// Opens the file afresh on every call, so it sees only what has already reached the file and
// nothing a writer still holds in memory. A file that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(LogFile, ALineIsInTheFileAsSoonAsItIsWritten) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "skyperch.log";
  // The level is set through a static call and outlives this test, so the last line of the test
  // puts it back for the tests that follow.
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, false);
  const engine::LogFile log(file);
  ASSERT_TRUE(log.ok()) << log.error();
  engine::Log::Info("热更新完成:跳转场景...");
  // Read while log is still open, so a line that only reached the file on closing would be missed
  // here.
  EXPECT_EQ(Lines(file), std::vector<std::string>{"热更新完成:跳转场景..."});
  engine::Log::Warning("slow frame");
  engine::Log::Error("五、无法读取服务器资源表");
  EXPECT_EQ(Lines(file), (std::vector<std::string>{"热更新完成:跳转场景...", "warning: slow frame",
                                                    "error: 五、无法读取服务器资源表"}));
  engine::Log::SetConsoleLevel(engine::LogLevel::Info, true);
}

TEST(LogFile, AppendsToWhatAnEarlierRunWrote) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "skyperch.log";
  { std::ofstream(file) << "earlier run\n"; }
  {
    const engine::LogFile log(file);
    // The inner block closes the file after this line. The next Info call is made with no LogFile
    // alive and must not show up in the file.
    engine::Log::Info("this run");
  }
  engine::Log::Info("after the file closed");
  EXPECT_EQ(Lines(file), (std::vector<std::string>{"earlier run", "this run"}));
}

TEST(LogFile, LinesWrittenBeforeACrashAreKept) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "skyperch.log";
  // The block runs in a child process and abort() runs no destructors, so the line survives only
  // if Info itself wrote it out. The empty pattern accepts whatever the child prints.
  EXPECT_DEATH(
      {
        const engine::LogFile log(file);
        engine::Log::Info("the last line before the crash");
        std::abort();
      },
      "");
  EXPECT_EQ(Lines(file), std::vector<std::string>{"the last line before the crash"});
}

TEST(LogFile, LinesFromSeveralThreadsStayWhole) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "skyperch.log";
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, false);
  {
    const engine::LogFile log(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 200; ++i) engine::Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(100, 'x'));
      });
    }
    // The threads must be joined before log leaves the block, or they could write while it is
    // being closed.
    for (auto& th : threads) th.join();
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Info, true);
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 800u);
  // 4 threads with 200 lines each make 800 different texts. A line written twice in place of
  // another would keep the count but shrink the set.
  std::set<std::string> seen(lines.begin(), lines.end());
  EXPECT_EQ(seen.size(), 800u);
  for (const auto& l : lines) EXPECT_EQ(l.substr(l.size() - 100), std::string(100, 'x')) << l;
}

TEST(LogFile, AFolderThatCannotHoldItSaysWhy) {
  const engine::LogFile log("/nonexistent-folder/skyperch.log");
  EXPECT_FALSE(log.ok());
  EXPECT_FALSE(log.error().empty());
  engine::Log::Info("goes nowhere, harms nothing");
}

}  // namespace
