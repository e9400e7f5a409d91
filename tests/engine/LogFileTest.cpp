// The log file: every line is in the file as soon as it is written with its time, also when
// the process dies right after; lines from several threads stay whole; the file is capped with
// the last full one kept aside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "support/TempDir.h"

namespace {

// The lines of the file without their time, which must be there.
std::vector<std::string> Lines(const std::filesystem::path& p) {
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d )");
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, stamp)) {
      out.push_back(m.suffix());
    } else {
      out.push_back("(no time) " + line);
    }
  }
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
  { std::ofstream(file) << "2027-01-01T10:00:00.000+00:00 earlier run\n"; }
  {
    const engine::LogFile log(file);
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
    for (auto& th : threads) th.join();
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Info, true);
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 800u);
  std::set<std::string> seen(lines.begin(), lines.end());
  EXPECT_EQ(seen.size(), 800u);
  for (const auto& l : lines) {
    EXPECT_EQ(l.substr(0, 7), "thread ") << l;
    EXPECT_EQ(l.substr(l.size() - 100), std::string(100, 'x')) << l;
  }
}

// The time in the zone the machine is set to, with its offset; the milliseconds do not round
// up into the next second.
TEST(LogFile, EachLineCarriesItsLocalTimeAndOffset) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  struct Case {
    const char* zone;
    std::int64_t millis;
    const char* stamp;
  };
  for (const Case& c : {Case{"UTC0", 1798761599999, "2026-12-31T23:59:59.999+00:00 "},
                        Case{"CET-1", 1798761599999, "2027-01-01T00:59:59.999+01:00 "},
                        Case{"NST+3:30", 1798761600042, "2026-12-31T20:30:00.042-03:30 "}}) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    EXPECT_EQ(engine::LogFile::Stamp(c.millis), c.stamp) << c.zone;
  }
  if (saved) {
    ::setenv("TZ", before.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// Past the cap the full file is kept aside as skyperch.log.1 (replacing the one before) and a
// new one begins; no line is lost between them or split across them.
TEST(LogFile, AFullFileIsKeptAsideAndANewOneBegins) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "skyperch.log";
  const auto aside = dir.path() / "skyperch.log.1";
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, false);
  // Each line is 30 bytes of time and 10 of text with its newline: four fit under 170 bytes.
  std::vector<std::string> written;
  {
    const engine::LogFile log(file, 170);
    for (int i = 0; i < 10; ++i) {
      written.push_back("line " + std::to_string(i) + "...");
      engine::Log::Info(written.back());
    }
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Info, true);
  EXPECT_LE(std::filesystem::file_size(file), 170u);
  EXPECT_LE(std::filesystem::file_size(aside), 170u);
  // Lines 0-3 filled the first file, 4-7 the second, now aside; 8 and 9 are in the new one.
  EXPECT_EQ(Lines(aside), (std::vector<std::string>{written.begin() + 4, written.begin() + 8}));
  EXPECT_EQ(Lines(file), (std::vector<std::string>{written.begin() + 8, written.end()}));
}

// A file already past the cap from an earlier run goes aside at the first line of this one.
TEST(LogFile, AnOversizedFileFromAnEarlierRunGoesAsideFirst) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "skyperch.log";
  { std::ofstream(file) << std::string(300, 'e') << "\n"; }
  {
    const engine::LogFile log(file, 200);
    engine::Log::Info("fresh");
  }
  EXPECT_EQ(Lines(file), std::vector<std::string>{"fresh"});
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "skyperch.log.1"), 301u);
}

TEST(LogFile, AFolderThatCannotHoldItSaysWhy) {
  const engine::LogFile log("/nonexistent-folder/skyperch.log");
  EXPECT_FALSE(log.ok());
  EXPECT_FALSE(log.error().empty());
  engine::Log::Info("goes nowhere, harms nothing");
}

}  // namespace
