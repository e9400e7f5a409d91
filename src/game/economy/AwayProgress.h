// The time away: when a save's last session ended a while ago, the game replays that time
// with its own code and fixed 1/60 s steps, nothing drawn, so the tower is exactly what it
// would have become with the window open (at most 24 h). The whole replay is one step for
// the save: the stored values go into one store batch and the message file is held until
// the end, so a kill during it leaves the save as it was and the next start replays again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"

namespace game {

struct AwaySummary {
  double seconds = 0;  // game seconds replayed
  int floorsBuilt = 0;
  long long money = 0;       // earned (spent money counts against it)
  long long prosperity = 0;  // earned
  int disasters = 0;
  int floorsBroken = 0;
};

class AwayProgress {
 public:
  // When the last session ended: unix seconds as text.
  static constexpr const char* kEndKey = "SessionEnd";
  // The settings switch: 0 turns the replay off; missing means on.
  static constexpr const char* kSwitchKey = "AwayProgress";
  static constexpr double kMaxSeconds = 24 * 3600;
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  static std::int64_t NowUnix();
  // Whole seconds since the stored end of the last session, at most 24 h; 0 without a
  // stored end, when the clock went backwards or when the switch is off.
  static double SecondsAway(const engine::KeyValueStore& store, std::int64_t nowUnix);
  static void StoreSessionEnd(engine::KeyValueStore& store, std::int64_t nowUnix);
  static bool Enabled(const engine::KeyValueStore& store);

  // Starts the replay of `seconds` from the game as it stands; endUnix is written as the
  // session end with the result, so the same time is never replayed twice.
  AwayProgress(engine::Engine& engine, double seconds, std::int64_t endUnix);
  // A replay that was not finished is dropped: the save stays as it was.
  ~AwayProgress();
  AwayProgress(const AwayProgress&) = delete;
  AwayProgress& operator=(const AwayProgress&) = delete;

  // Replays frames until about wallSeconds of real time are spent or the end is reached;
  // a negative budget replays the rest at once. Commits at the end; true when done.
  bool Advance(double wallSeconds);
  bool done() const { return committed_; }
  double progress() const { return total_ > 0 ? static_cast<double>(frame_) / static_cast<double>(total_) : 1.0; }
  double secondsDone() const { return static_cast<double>(frame_) * kFrameSeconds; }
  // What happened (valid once done).
  const AwaySummary& summary() const { return summary_; }
  // The one log line of a finished replay.
  std::string SummaryLine() const;

 private:
  void Commit();

  engine::Engine& engine_;
  std::int64_t endUnix_;
  long long total_;
  long long frame_ = 0;
  bool committed_ = false;
  long long moneyBefore_, prosperityBefore_;
  int floorsBefore_, disastersBefore_, brokenBefore_;
  AwaySummary summary_;
};

}  // namespace game
