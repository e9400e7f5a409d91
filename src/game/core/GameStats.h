// Counters of what happened in this run, for the headless report and tests. Subsystems
// add to them as things happen; nothing in the game reads them back.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace game {

struct GameStats {
  int floorsFinished = 0;
  long long bricksLaid = 0;
  int disasters = 0;
  int floorsBroken = 0;
  std::map<std::string, int> messagesByKind;  // "Broken", "Good", "Begative", "Milestone"
  std::optional<double> workersHaltedAt;      // game seconds when the workers first stopped

  static GameStats& Get() {
    static GameStats stats;
    return stats;
  }
  static void Reset() { Get() = GameStats{}; }
};

}  // namespace game
