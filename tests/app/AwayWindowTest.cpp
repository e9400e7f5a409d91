// The time away in the real window: the game is closed, its stored session end is moved
// back two hours, and the next windowed start replays them behind the panel; its summary
// must be what a headless --away run from the same save and seed gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/store/KeyValueStore.h"
#include "game/economy/AwayProgress.h"
#include "support/TempDir.h"

namespace {

int RunGameQuiet(const std::string& args) {
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SKYPERCH_BIN) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AwayInTheWindow, TwoHoursAwayShowTheSameSummaryAsAHeadlessReplayOfTheSameSave) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the replay runs in the real window";
  testing_support::TempDir dir;
  const auto save = dir.path() / "save";
  const auto copy = dir.path() / "copy";
  const std::string config = " --config " + (dir.path() / "config.json").string();
  // A first session with two workers on a 12-floor tower, closed after 3 s.
  const int first = RunGameQuiet("--data-dir " + save.string() + config +
                        " --hot-update skip --set CurLevel=12 --set PersonA=10 --set PersonB=10 --after 3");
  // With a display there, a run that fails or crashes (-1) is the game's failure.
  ASSERT_EQ(first, 0) << "the first session failed; its log:\n" << ReadAll(save / "skyperch.log");
  {
    engine::KeyValueStore store(save / "prefs.sqlite");
    const std::string end = store.GetString(game::AwayProgress::kEndKey);
    ASSERT_FALSE(end.empty()) << "the closed session stored no end time";
    EXPECT_LE(std::llabs(std::stoll(end) - static_cast<long long>(std::time(nullptr))), 60);
    store.SetString(game::AwayProgress::kEndKey, std::to_string(std::stoll(end) - 7200));
  }
  std::filesystem::copy(save, copy, std::filesystem::copy_options::recursive);

  // The replay takes about a second; the rest is room for a machine busy with other tests.
  ASSERT_EQ(RunGameQuiet("--data-dir " + save.string() + config + " --hot-update skip --seed 9 --after 12"), 0);
  const std::string log = ReadAll(save / "skyperch.log");
  EXPECT_NE(log.find("away: summary shown"), std::string::npos) << "the panel never showed its summary";
  std::smatch m;
  const std::regex line(R"(away: seconds=(\d+) floors=(-?\d+) money=(-?\d+) prosperity=(-?\d+) disasters=(\d+) broken=(\d+))");
  ASSERT_TRUE(std::regex_search(log, m, line)) << "no replay summary in the log";
  const long long seconds = std::stoll(m[1]);
  EXPECT_GE(seconds, 7200);
  EXPECT_LT(seconds, 7200 + 60);
  EXPECT_GT(std::stoi(m[2]), 0) << "two workers build floors in two hours";

  const auto report = dir.path() / "report.json";
  ASSERT_EQ(RunGameQuiet("--headless --away " + std::to_string(seconds) + " --seed 9 --data-dir " + copy.string() + config +
                " --report " + report.string()),
            0);
  std::ifstream in(report);
  const nlohmann::json away = nlohmann::json::parse(in)["away"];
  EXPECT_EQ(away["seconds"].get<double>(), static_cast<double>(seconds));
  EXPECT_EQ(away["floors_built"].get<int>(), std::stoi(m[2]));
  EXPECT_EQ(away["money"].get<long long>(), std::stoll(m[3]));
  EXPECT_EQ(away["prosperity"].get<long long>(), std::stoll(m[4]));
  EXPECT_EQ(away["disasters"].get<int>(), std::stoi(m[5]));
  EXPECT_EQ(away["floors_broken"].get<int>(), std::stoi(m[6]));

  // The replayed time is accounted: a third start has only its own gap to replay.
  engine::KeyValueStore store(save / "prefs.sqlite");
  EXPECT_LE(std::llabs(std::stoll(store.GetString(game::AwayProgress::kEndKey)) - static_cast<long long>(std::time(nullptr))), 60);
}

// A few minutes away are replayed before the first frame with no panel in the way; from
// five minutes on the panel reports them.
TEST(AwayInTheWindow, OnlyFiveMinutesOrMoreBringThePanel) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the replay runs in the real window";
  testing_support::TempDir dir;
  const auto first = dir.path() / "first";
  const std::string config = " --config " + (dir.path() / "config.json").string();
  ASSERT_EQ(RunGameQuiet("--data-dir " + first.string() + config + " --hot-update skip --set CurLevel=3 --set PersonA=5 --after 2"),
            0)
      << ReadAll(first / "skyperch.log");
  struct Case {
    long long gap;
    bool panel;
  };
  for (const Case c : {Case{200, false}, Case{330, true}}) {
    SCOPED_TRACE(std::to_string(c.gap) + " s away");
    const auto save = dir.path() / ("gap" + std::to_string(c.gap));
    std::filesystem::copy(first, save, std::filesystem::copy_options::recursive);
    std::filesystem::remove(save / "skyperch.log");
    {
      engine::KeyValueStore store(save / "prefs.sqlite");
      const std::string end = store.GetString(game::AwayProgress::kEndKey);
      ASSERT_FALSE(end.empty());
      store.SetString(game::AwayProgress::kEndKey, std::to_string(static_cast<long long>(std::time(nullptr)) - c.gap));
    }
    ASSERT_EQ(RunGameQuiet("--data-dir " + save.string() + config + " --hot-update skip --after 4"), 0);
    const std::string log = ReadAll(save / "skyperch.log");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(away: seconds=(\d+) )"))) << "the time away was not replayed";
    EXPECT_GE(std::stoll(m[1]), c.gap);
    EXPECT_LT(std::stoll(m[1]), c.gap + 30);
    EXPECT_EQ(log.find("away: summary shown") != std::string::npos, c.panel);
    EXPECT_EQ(log.find("away: replayed without the panel") != std::string::npos, !c.panel);
  }
}

}  // namespace
