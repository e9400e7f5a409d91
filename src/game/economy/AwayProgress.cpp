/*
 * Measures how long the game was closed and replays that time frame by frame, in slices. The
 * constructor notes the starting money and counters and puts file writes, store writes and uploads
 * on hold; Advance is then called until it returns true, with its position kept in frame_ between
 * calls. Reaching the last frame runs Commit, which fills the summary and lets the results out,
 * while destroying the object earlier discards the batch.
 */
#include "game/economy/AwayProgress.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/store/FileWriter.h"
#include "game/core/GameStats.h"
#include "game/network/MiniGameSingleton.h"

namespace game {

std::int64_t AwayProgress::NowUnix() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool AwayProgress::Enabled(const engine::KeyValueStore& store) { return store.GetInt(kSwitchKey, 1) != 0; }

double AwayProgress::SecondsAway(const engine::KeyValueStore& store, std::int64_t nowUnix) {
  if (!Enabled(store)) return 0;
  const std::string text = store.GetString(kEndKey);
  if (text.empty()) return 0;
  char* end = nullptr;
  const long long stored = std::strtoll(text.c_str(), &end, 10);
  // The text has to be a number to its last character: "1000" passes, while "1000x" or "abc" count
  // as no stored end.
  if (end == text.c_str() || *end != '\0') return 0;
  // A clock that went backwards counts as no time away.
  if (nowUnix <= stored) return 0;
  // With 1000 stored and 1600 now the result is 600; a longer absence than a day is cut to 86400.
  return std::min(static_cast<double>(nowUnix - stored), kMaxSeconds);
}

void AwayProgress::StoreSessionEnd(engine::KeyValueStore& store, std::int64_t nowUnix) {
  store.SetString(kEndKey, std::to_string(nowUnix));
}

// The time becomes a whole number of frames, so 10 s are 600 of them, and a negative time gives
// none.
AwayProgress::AwayProgress(engine::Engine& engine, double seconds, std::int64_t endUnix)
    : engine_(engine), endUnix_(endUnix), total_(std::llround(std::max(0.0, seconds) / kFrameSeconds)) {
  const engine::KeyValueStore& store = engine_.store();
  moneyBefore_ = store.GetInt("MyMoney");
  prosperityBefore_ = store.GetInt("MyParameter1");
  const GameStats& stats = GameStats::Get();
  floorsBefore_ = stats.floorsFinished;
  disastersBefore_ = stats.disasters;
  brokenBefore_ = stats.floorsBroken;
  engine::FileWriter::Shared().Hold();
  engine_.store().BeginBatch();
  MiniGameSingleton::Instance().HoldUploads();
  engine::Log::Info("away: replaying " + std::to_string(static_cast<long long>(seconds)) + " s");
}

AwayProgress::~AwayProgress() {
  // After Commit the holds are already released and the batch is written, so there is nothing left
  // to undo.
  if (committed_) return;
  if (MiniGameSingleton::HasInstance()) MiniGameSingleton::Instance().ReleaseUploads(false);
  engine_.store().DiscardBatch();
  engine::FileWriter::Shared().Release(false);
  engine::Log::Info("away: replay stopped before its end; the save is as it was");
}

bool AwayProgress::Advance(double wallSeconds) {
  if (committed_) return true;
  const auto start = std::chrono::steady_clock::now();
  long long ran = 0;
  while (frame_ < total_ && !engine_.app().quitRequested) {
    // Frames in which nothing is due are only counted.
    frame_ += engine_.SkipQuietFrames(kFrameSeconds, total_ - frame_, true);
    // The skip may have used up the last frames; simulating one more would run past total_.
    if (frame_ >= total_) break;
    engine_.SimulateFrame(kFrameSeconds);
    ++frame_;
    // Look at the clock only now and then: reading it costs more than a quiet frame.
    if (wallSeconds >= 0 && ++ran % 64 == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= wallSeconds) {
      // The next call carries on from frame_. Only simulated frames count towards the 64, so even
      // a budget of 0 runs that many unless the end comes first.
      return false;
    }
  }
  if (frame_ < total_) return false;  // quitting: the destructor drops the replay
  Commit();
  return true;
}

void AwayProgress::Commit() {
  engine::KeyValueStore& store = engine_.store();
  const GameStats& stats = GameStats::Get();
  summary_.seconds = secondsDone();
  summary_.floorsBuilt = stats.floorsFinished - floorsBefore_;
  summary_.money = static_cast<long long>(store.GetInt("MyMoney")) - moneyBefore_;
  summary_.prosperity = static_cast<long long>(store.GetInt("MyParameter1")) - prosperityBefore_;
  summary_.disasters = stats.disasters - disastersBefore_;
  summary_.floorsBroken = stats.floorsBroken - brokenBefore_;
  // Written while the batch is still open, so the new session end and the replayed earnings reach
  // the save together.
  StoreSessionEnd(store, endUnix_);
  // Every batch opened inside the replay has closed: this is the outermost commit.
  store.CommitBatch();
  engine::FileWriter::Shared().Release(true);
  committed_ = true;
  engine::Log::Info(SummaryLine());
  MiniGameSingleton::Instance().ReleaseUploads();
}

std::string AwayProgress::SummaryLine() const {
  return "away: seconds=" + std::to_string(static_cast<long long>(std::llround(summary_.seconds))) +
         " floors=" + std::to_string(summary_.floorsBuilt) + " money=" + std::to_string(summary_.money) +
         " prosperity=" + std::to_string(summary_.prosperity) + " disasters=" + std::to_string(summary_.disasters) +
         " broken=" + std::to_string(summary_.floorsBroken);
}

}  // namespace game
