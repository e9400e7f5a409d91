// Simulated time stepped frame by frame and from event to event plays the same game: the
// same save, seed and seconds give the same report, every field of it, whatever the tower,
// the workers, the disasters, the money or the time away.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <future>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace {

struct RunSetup {
  const char* name;
  const char* settings;  // --set arguments
  int seconds;
  int away;  // seconds replayed away from the save first, 0 for none
  // Most of the run is an idle tower: event stepping runs only a small share of its frames.
  bool mostlyQuiet = false;
};

// Fields that say how the run went rather than what it played.
constexpr std::array kHowItRan = {"wall_seconds", "game_seconds_per_wall_second", "frames_run"};

// Runs the game headless in its own folder and returns the report, or the failure text.
nlohmann::json RunGame(const RunSetup& s, const std::string& step) {
  testing_support::TempDir dir;
  // A loopback port nobody listens on: the online clients fail at once, nothing leaves.
  std::string cmd = std::string(SKYPERCH_BIN) + " --headless --seed 11 --step " + step +
                    " --server http://127.0.0.1:9 --config " + (dir.path() / "config.json").string() +
                    " --data-dir " + dir.path().string() + " --seconds " + std::to_string(s.seconds) + " " +
                    s.settings + " --report -";
  if (s.away > 0) {
    // A save whose last session ended a while ago, then the replay of that time.
    cmd += " --away " + std::to_string(s.away);
  }
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? pclose(p) : -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {{"failed", out}};
  nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
  if (j.is_discarded()) return {{"failed", out}};
  return j;
}

class StepModes : public testing::TestWithParam<RunSetup> {};

TEST_P(StepModes, FramesAndEventsGiveTheSameReport) {
  const RunSetup& s = GetParam();
  // The two runs side by side: the suite's cost is the frame-stepped run's.
  auto frames = std::async(std::launch::async, [&] { return RunGame(s, "frames"); });
  nlohmann::json events = RunGame(s, "events");
  nlohmann::json framed = frames.get();
  ASSERT_FALSE(framed.contains("failed")) << framed["failed"];
  ASSERT_FALSE(events.contains("failed")) << events["failed"];
  if (s.mostlyQuiet) {
    // Whatever keeps listening to every frame (a handler that never lets go of the fixed
    // steps) makes every frame run again: the report alone would not show it.
    EXPECT_LT(events["frames_run"].get<long long>() * 10, events["frames"].get<long long>());
  }
  for (auto* j : {&events, &framed}) {
    for (const char* key : kHowItRan) j->erase(key);
  }
  // Field by field, so a difference names itself (and a field added later is compared too).
  for (const auto& [key, value] : framed.items()) {
    ASSERT_TRUE(events.contains(key)) << key;
    EXPECT_EQ(events[key], value) << key;
  }
  EXPECT_EQ(events.size(), framed.size());
  // Something happened at all, so the rows do not pass by both doing nothing.
  EXPECT_GT(framed["frames"].get<long long>(), 0);
}

// Worker levels 1, 10 and 27 (0 to 3 of them), towers from nothing to 20,000 floors,
// disasters drawn (level 5 and up) or not, defence 0, 50 and 100, money a step from the
// 32-bit limit, the longest message lists (a week of uncollected good business), and the
// time away at the same points.
const RunSetup kSetups[] = {
    {"Level0NoWorkers", "", 900, 0},
    {"Level0OneWorkerAtLevel1", "--set PersonA=1", 900, 0},
    {"Level4TwoWorkersNoDisasters", "--set CurLevel=4 --set PersonA=10 --set PersonB=1", 1200, 0},
    {"Level10ThreeWorkersADay", "--set CurLevel=10 --set PersonA=10 --set PersonB=10 --set PersonC=10", 86400, 0, true},
    {"Level60Defence50", "--set CurLevel=60 --set PersonA=27 --set PersonB=10 --set Defense=50", 1800, 0},
    {"Level60Defence100", "--set CurLevel=60 --set PersonA=27 --set Defense=100", 1800, 0},
    {"Level20000ThreeWorkersAt27", "--set CurLevel=20000 --set PersonA=27 --set PersonB=27 --set PersonC=27", 900, 0},
    {"MoneyNearTheLimit", "--set CurLevel=30 --set PersonA=10 --set MyMoney=2147483000 --set MyParameter1=2147480000",
     1800, 0},
    {"Level10AWeek", "--set CurLevel=10", 604800, 0, true},
    {"AwayAnHourAtLevel10", "--set CurLevel=10 --set PersonA=10 --set PersonB=10 --set PersonC=10", 60, 3600},
    {"AwayADayAtLevel20000", "--set CurLevel=20000 --set PersonA=27 --set PersonB=27 --set PersonC=27 --set Defense=50",
     0, 86400, true},
    {"AwayAtLevel0ThenPlay", "--set PersonA=1", 600, 1800},
};

INSTANTIATE_TEST_SUITE_P(Setups, StepModes, testing::ValuesIn(kSetups),
                         [](const testing::TestParamInfo<RunSetup>& row) { return std::string(row.param.name); });

}  // namespace
