// Idle play in the executable's headless mode: the run reports disasters, broken floors,
// messages by kind and where the workers stopped, and the same seed gives the same run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace {

nlohmann::json RunIdle(int seconds, int seed) {
  testing_support::TempDir dir;
  const std::string cmd = std::string(SKYPERCH_BIN) + " --headless --seconds " + std::to_string(seconds) +
                          " --seed " + std::to_string(seed) + " --data-dir " + dir.path().string() +
                          " --set PersonA=10 --set PersonB=10 --set PersonC=10 --report - 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = p ? pclose(p) : -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << out;
  // Only the wall clock may differ between two runs, and with it how many frames ran in
  // full (an online answer arriving in real time holds the skipping for a frame).
  j.erase("wall_seconds");
  j.erase("game_seconds_per_wall_second");
  j.erase("frames_run");
  return j;
}

TEST(IdleRun, TheSameSeedGivesTheSameRun) {
  const nlohmann::json a = RunIdle(1800, 7);
  const nlohmann::json b = RunIdle(1800, 7);
  EXPECT_EQ(a, b);
  for (const char* key : {"disasters", "floors_broken", "broken", "workers_halted_at"}) {
    EXPECT_TRUE(a.contains(key)) << key;
  }
  ASSERT_TRUE(a["messages"].is_object());
  int total = 0;
  for (const char* kind : {"Broken", "Good", "Begative", "Milestone"}) {
    ASSERT_TRUE(a["messages"].contains(kind)) << kind;
    total += a["messages"][kind].get<int>();
  }
  EXPECT_EQ(a["messages"]["total"], total);
  EXPECT_LE(a["messages"]["pending"].get<int>(), total);
  EXPECT_LE(a["broken"].get<int>(), std::max(0, a["level"].get<int>() - 1));
}

}  // namespace
