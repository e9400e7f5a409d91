// The executable's headless mode, run as a separate process.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <cstdio>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace {

struct Result {
  int exitCode;
  std::string out;
};

// Runs the game with arguments; stdout is captured, stderr is folded into it when asked.
Result RunGame(const std::string& args, bool withStderr = false) {
  const std::string cmd = std::string(SKYPERCH_BIN) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? pclose(p) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Each run reads and writes the configuration in the test's own folder.
std::string Config(const testing_support::TempDir& dir) { return " --config " + (dir.path() / "config.json").string(); }

TEST(HeadlessRun, AFirstLaunchReportsTheStartingState) {
  testing_support::TempDir dir;
  const Result r = RunGame("--headless --seconds 5 --data-dir " + dir.path().string() + Config(dir) + " --report -");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["money"], 500);
  EXPECT_EQ(j["level"], 0);
  EXPECT_EQ(j["prosperity"], 0);
  EXPECT_EQ(j["broken"], 0);
  EXPECT_EQ(j["frames"], 300);
  EXPECT_NEAR(j["game_seconds"].get<double>(), 5.0, 1e-3);
  for (const char* key : {"messages", "wall_seconds"}) EXPECT_TRUE(j.contains(key)) << key;
}

TEST(HeadlessRun, SettingsApplyAndTheFolderIsKeptForTheNextRun) {
  testing_support::TempDir dir;
  const std::string base = "--headless --seconds 1 --data-dir " + dir.path().string() + Config(dir);
  ASSERT_EQ(RunGame(base + " --set MyMoney=1234 --set UnrealUid=s:abc").exitCode, 0);
  const Result second = RunGame(base + " --report -");
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_EQ(nlohmann::json::parse(second.out)["money"], 1234);
}

TEST(HeadlessRun, TheReportCanGoToAFile) {
  testing_support::TempDir dir;
  const auto report = dir.path() / "report.json";
  ASSERT_EQ(RunGame("--headless --seconds 1 --data-dir " + dir.path().string() + Config(dir) + " --report " + report.string()).exitCode, 0);
  std::ifstream in(report);
  EXPECT_EQ(nlohmann::json::parse(in)["money"], 500);
}

class BadArguments : public ::testing::TestWithParam<const char*> {};

TEST_P(BadArguments, GiveOneLineAndExitCodeTwo) {
  const Result r = RunGame(GetParam(), true);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
                         ::testing::Values("--headless", "--headless --seconds -3", "--headless --seconds abc",
                                           "--bogus", "--headless --seconds 1 --set NoEquals",
                                           "--headless --seconds 1 --set Money=12x", "--headless --seconds 1 --seed x",
                                           "--headless --seconds 1 --data-dir", "--away 60",
                                           "--headless --away -1", "--headless --away 90000"));

TEST(HeadlessRun, ZeroSecondsRunsTheStartUpOnly) {
  testing_support::TempDir dir;
  const Result r = RunGame("--headless --seconds 0 --data-dir " + dir.path().string() + Config(dir) + " --report -");
  ASSERT_EQ(r.exitCode, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["game_seconds"], 0.0);
  EXPECT_EQ(j["money"], 500);
}

}  // namespace
