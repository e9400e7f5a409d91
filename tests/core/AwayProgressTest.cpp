// The time away: how much is replayed, that the replay is open play in fixed steps, and that
// the save changes in one step at its end (a reader meanwhile, or a replay given up, sees
// the save as it was).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "engine/store/FileWriter.h"
#include "engine/store/KeyValueStore.h"
#include "game/economy/AwayProgress.h"
#include "game/session/GameSession.h"
#include "game/core/GameStats.h"
#include "support/TempDir.h"

namespace {

using game::AwayProgress;

TEST(AwayTime, IsTheGapSinceTheStoredEndUpToADay) {
  const struct {
    const char* stored;  // nullptr: never stored
    long long now;
    int switchValue;  // -1: never stored
    double expected;
  } rows[] = {
      {nullptr, 1000, -1, 0},             // a save that never ended a session
      {"1000", 1000, -1, 0},              // no time passed
      {"1000", 999, -1, 0},               // the clock went backwards
      {"1000", 8200, -1, 7200},           // two hours
      {"1000", 1000 + 86400, -1, 86400},  // a day, the most
      {"1000", 1000 + 30 * 3600, -1, 86400},
      {"1000", 8200, 1, 7200},
      {"1000", 8200, 0, 0},               // switched off in the settings
      {"12ab", 8200, -1, 0},              // not a number
      {"", 8200, -1, 0},
  };
  for (const auto& r : rows) {
    engine::KeyValueStore store({});
    if (r.stored) store.SetString(AwayProgress::kEndKey, r.stored);
    if (r.switchValue >= 0) store.SetInt(AwayProgress::kSwitchKey, r.switchValue);
    EXPECT_EQ(AwayProgress::SecondsAway(store, r.now), r.expected)
        << (r.stored ? r.stored : "(none)") << " at " << r.now << " switch " << r.switchValue;
  }
}

struct Outcome {
  int level, money, prosperity, broken, disasters, floors, messages;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Outcome& x) {
  return o << "level " << x.level << " money " << x.money << " prosperity " << x.prosperity << " broken " << x.broken
           << " disasters " << x.disasters << " floors " << x.floors << " messages " << x.messages;
}

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AwayReplay : public ::testing::Test {
 protected:
  // A save with two workers on a 12-floor tower after a minute of play, and a copy of it.
  void SetUp() override {
    {
      auto s = Open(save_.path(), {{"CurLevel", false, 12, ""}, {"PersonA", false, 10, ""}, {"PersonB", false, 10, ""}});
      s->RunSeconds(60);
    }
    engine::FileWriter::Shared().Flush();
    std::filesystem::copy(save_.path(), copy_.path(), std::filesystem::copy_options::recursive |
                                                          std::filesystem::copy_options::overwrite_existing);
  }
  static std::unique_ptr<game::GameSession> Open(const std::filesystem::path& dir,
                                                 std::vector<game::StoredSetting> settings = {}) {
    engine::EngineOptions eo;
    eo.persistentDir = dir;
    eo.seed = 3;
    game::GameOptions go;
    go.settings = std::move(settings);
    auto s = std::make_unique<game::GameSession>(std::move(eo), go);
    s->LoadMainScene();
    return s;
  }
  static Outcome Read(const engine::KeyValueStore& st) {
    const game::GameStats& g = game::GameStats::Get();
    int messages = 0;
    for (const auto& [kind, n] : g.messagesByKind) messages += n;
    return {st.GetInt("CurLevel"), st.GetInt("MyMoney"), st.GetInt("MyParameter1"), st.GetInt("BrokenLevel"),
            g.disasters, g.floorsFinished, messages};
  }
  // The stored values as another process would read them from disk.
  static Outcome OnDisk(const std::filesystem::path& dir) {
    engine::FileWriter::Shared().Flush();
    engine::KeyValueStore st(dir / "prefs.sqlite");
    return {st.GetInt("CurLevel"), st.GetInt("MyMoney"), st.GetInt("MyParameter1"), st.GetInt("BrokenLevel"), 0, 0, 0};
  }
  testing_support::TempDir save_, copy_;
};

// Long enough for floors, earnings, disasters (every 300 s) and messages to happen.
constexpr double kAway = 1500;

TEST_F(AwayReplay, IsOpenPlayInFixedSteps) {
  Outcome played, replayed;
  game::AwaySummary summary;
  {
    auto s = Open(save_.path());
    s->RunSeconds(kAway);
    played = Read(s->engine().store());
  }
  {
    auto s = Open(copy_.path());
    AwayProgress replay(s->engine(), kAway, 5000);
    ASSERT_TRUE(replay.Advance(-1));
    summary = replay.summary();
    replayed = Read(s->engine().store());
  }
  EXPECT_EQ(replayed, played);
  EXPECT_GT(played.floors, 0);
  EXPECT_GT(played.disasters, 0);
  EXPECT_GT(played.messages, 0);
  EXPECT_EQ(summary.seconds, kAway);
  EXPECT_EQ(summary.floorsBuilt, played.floors);
  EXPECT_EQ(summary.disasters, played.disasters);
  EXPECT_GT(summary.money, 0);
  EXPECT_GT(summary.prosperity, 0);
}

TEST_F(AwayReplay, ReachesTheSaveInOneStepAtItsEnd) {
  const Outcome before = OnDisk(save_.path());
  const std::string messagesBefore = Bytes(save_.path() / "msgData.json");
  auto s = Open(save_.path());
  {
    AwayProgress replay(s->engine(), kAway, 5000);
    // Part of the way: the game has moved on, the save on disk has not.
    replay.Advance(0);
    while (replay.progress() < 0.6) replay.Advance(0);
    EXPECT_NE(Read(s->engine().store()).money, before.money);
    EXPECT_EQ(OnDisk(save_.path()), before);
    EXPECT_EQ(Bytes(save_.path() / "msgData.json"), messagesBefore);
    ASSERT_TRUE(replay.Advance(-1));
  }
  const Outcome after = OnDisk(save_.path());
  EXPECT_NE(after, before);
  EXPECT_EQ(after.money, s->engine().store().GetInt("MyMoney"));
  engine::KeyValueStore st(save_.path() / "prefs.sqlite");
  EXPECT_EQ(st.GetString(AwayProgress::kEndKey), "5000");
}

TEST_F(AwayReplay, GivenUpHalfWayLeavesTheSaveAsItWasAndTheNextStartReplaysAgain) {
  const Outcome before = OnDisk(save_.path());
  const std::string messagesBefore = Bytes(save_.path() / "msgData.json");
  {
    auto s = Open(save_.path());
    AwayProgress replay(s->engine(), kAway, 5000);
    while (replay.progress() < 0.5) replay.Advance(0);
    // Closed here: the replay is dropped with the session.
  }
  EXPECT_EQ(OnDisk(save_.path()), before);
  EXPECT_EQ(Bytes(save_.path() / "msgData.json"), messagesBefore);
  {
    engine::KeyValueStore st(save_.path() / "prefs.sqlite");
    EXPECT_TRUE(st.GetString(AwayProgress::kEndKey).empty());
  }
  auto s = Open(save_.path());
  AwayProgress replay(s->engine(), kAway, 5000);
  ASSERT_TRUE(replay.Advance(-1));
  EXPECT_NE(OnDisk(save_.path()), before);
}

}  // namespace
