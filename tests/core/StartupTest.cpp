// The start-up sequence, first-launch defaults, timers and debug keys, on the real game.
#include <optional>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/core/GameSeams.h"
#include "game/economy/DataManager.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::GameFixture;

// Leaves StartGame to each test, so that a test can fill the store or choose options before the
// game first reads them.
class StartupTest : public GameFixture {};

TEST_F(StartupTest, AFirstLaunchWritesTheFifteenDefaults) {
  engine::LogCapture log;
  StartGame();
  const engine::KeyValueStore& s = engine().store();
  const std::pair<const char*, int> defaults[] = {
      {"CurLevel", 0},   {"BrokenLevel", 0}, {"MyBest", 1},      {"MyMoney", 500},     {"MyParameter1", 0},
      {"MyParameter2", 0}, {"BgMusic", 1},   {"Voice", 1},       {"PersonA", 0},       {"PersonB", 0},
      {"PersonC", 0},    {"StairsSpeed", 0}, {"Defense", 0},     {"Earnings", 0},      {"Guidance", 0}};
  for (const auto& [key, value] : defaults) {
    // Checked apart from the value because GetInt gives 0 for a missing key, which would pass for
    // the many defaults that are 0.
    EXPECT_TRUE(s.HasKey(key)) << key;
    EXPECT_EQ(s.GetInt(key), value) << key;
  }
  EXPECT_TRUE(log.Contains("首次设置后1"));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 500);
  EXPECT_EQ(game::MainManager::Instance().GetGameStep(), game::GameStep::Start);
  EXPECT_TRUE(game::UIManager::Instance().IsPanelOpen("PanelLoading"));
  EXPECT_EQ(session().mono()->m_listAudio.size(), 8u);
}

// The presence of MyBest alone decides that this is not a first launch. The other defaults are not
// filled in one by one: BgMusic stays absent and reads as 0, not as its default of 1.
TEST_F(StartupTest, AStoredBestSkipsTheDefaultsEvenWithKeysMissing) {
  {
    // Scoped so that this store is closed before StartGame opens the game's own on the same file.
    engine::KeyValueStore pre(dir_.path() / "prefs.sqlite");
    pre.SetInt("MyBest", 1);
    pre.SetInt("MyMoney", 42);
  }
  StartGame();
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 42);
  EXPECT_FALSE(engine().store().HasKey("BgMusic"));
  EXPECT_EQ(engine().store().GetInt("BgMusic"), 0);
}

TEST_F(StartupTest, SettingsFromTheCommandLineLandAfterTheDefaults) {
  game::GameOptions o;
  // The flag picks which of the two values counts: false stores the number, true the text. 9000
  // replaces the default 500 in the store early enough for DataManager to load it.
  o.settings.push_back({"MyMoney", false, 9000, ""});
  o.settings.push_back({"UnrealUid", true, 0, "device-1"});
  StartGame(o);
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 9000);
  EXPECT_EQ(engine().store().GetString("UnrealUid"), "device-1");
}

struct TimerCount {
  int seconds = 0, ticks = 0;
  void OnSecond() { ++seconds; }
  void OnTick() { ++ticks; }
};

TEST_F(StartupTest, TimersTickInGameTime) {
  StartGame();
  TimerCount c;
  game::MainManager::Instance().RegisterOneSecond(&c, &TimerCount::OnSecond);
  game::MainManager::Instance().RegisterFixedTime(&c, &TimerCount::OnTick);
  // 1200 ticks in 60 seconds means 20 a second, one every 50 ms. The tolerances allow for where in
  // a period the counting starts and ends.
  Seconds(60);
  EXPECT_NEAR(c.seconds, 60, 1);
  EXPECT_NEAR(c.ticks, 1200, 2);
  // Frames go on during the next ten seconds, but game time stands still, so neither timer may
  // fire.
  engine().time().timeScale = 0;
  const TimerCount frozen = c;
  Seconds(10);
  EXPECT_EQ(c.seconds, frozen.seconds);
  EXPECT_EQ(c.ticks, frozen.ticks);
  // The counter lives on this function's stack while the hub outlives it, so both callbacks must
  // be taken out before returning.
  game::MainManager::Instance().UnregisterOneSecond(&c, &TimerCount::OnSecond);
  game::MainManager::Instance().UnregisterFixedTime(&c, &TimerCount::OnTick);
}

TEST_F(StartupTest, HoldingQAddsMoneyEveryFrameOnlyWithDebugKeys) {
  game::GameOptions o;
  o.debugKeys = true;
  StartGame(o);
  engine().input().SetKey(engine::KeyCode::Q, true);
  Frames(30);
  // The key is never released, so each of the 30 frames adds 10000 to the starting 500.
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 500 + 300000);
}

TEST_F(StartupTest, DebugKeysAreOffByDefault) {
  StartGame();
  engine().input().SetKey(engine::KeyCode::Q, true);
  Frames(30);
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 500);
}

TEST_F(StartupTest, StreamingTextsAreReadThroughTheHttpSeam) {
  StartGame();
  engine().app().streamingAssetsPath = dir_.path();
  std::ofstream(dir_.path() / "words.txt") << "坏词";
  // The starting text tells "not answered yet" from an empty answer, which is what a missing file
  // must give; its callback still has to be called.
  std::string got = "<none>", missing = "<none>";
  session().mono()->GetStreamingAssetsText("words.txt", [&](const std::string& t) { got = t; });
  session().mono()->GetStreamingAssetsText("absent.txt", [&](const std::string& t) { missing = t; });
  // Allows up to 100 frames with a millisecond of real time after each, and stops early once both
  // callbacks have answered.
  for (int i = 0; i < 100 && (got == "<none>" || missing == "<none>"); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got, "坏词");
  EXPECT_EQ(missing, "");
}

TEST_F(StartupTest, ResetWritesTheDefaultsAgainAndDropsTheMessageFile) {
  StartGame();
  std::ofstream(dir_.path() / "msgData.json") << "[]";
  // Lifts the gold in memory to 600, so that the stored 500 after the reset can be told from the
  // value the running game still holds.
  game::DataManager::Instance().IncomeExpensesMoney(100);
  session().mono()->RemoveAllSaveData();
  EXPECT_EQ(engine().store().GetInt("MyMoney"), 500);
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 600);  // memory keeps its value until restart
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "msgData.json"));
}

// The idle watch asks for the idle advertisement every 30 s without a touch.
class IdleTest : public GameFixture {
 protected:
  // The seams go in before StartGame because a session lays its wiring over the set in force when
  // it is made. The reward callback is ignored, so a request changes nothing in the game.
  void SetUp() override {
    seams_.emplace();
    seams_->seams().showAd = [this](const std::string& occasion, std::function<void()>, const std::string& plan) {
      requests.push_back(engine().time().time);
      requestFrames.push_back(engine().time().frameCount);
      EXPECT_EQ(occasion, "on_hook");
      EXPECT_EQ(plan, "0+100");
    };
    StartGame();
  }
  void TearDown() override {
    // The game is torn down first and the guard removed after it, the reverse of SetUp; the hook
    // captures this fixture and writes to its lists.
    GameFixture::TearDown();
    seams_.reset();
  }
  std::optional<game::ScopedSeams> seams_;
  std::vector<double> requests;
  std::vector<std::int64_t> requestFrames;
};

// A request also starts the next count, so 95 seconds hold requests at 30, 60 and 90, and the
// fourth would be due at 120.
TEST_F(IdleTest, AsksEveryThirtySecondsWithoutATouch) {
  Seconds(95);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NEAR(requests[0], 30, 0.1);
  EXPECT_NEAR(requests[1], 60, 0.1);
  EXPECT_NEAR(requests[2], 90, 0.1);
}

TEST_F(IdleTest, ATouchStartsTheCountAgain) {
  Seconds(29.5);
  engine().input().SetMouseButton(0, true);
  Frames(1);
  engine().input().SetMouseButton(0, false);
  // 58.5 seconds have passed by now, but only 29 since the touch. Two more make 31, enough for
  // exactly one request.
  Seconds(29);
  EXPECT_TRUE(requests.empty());
  Seconds(2);
  EXPECT_EQ(requests.size(), 1u);
}

// Walking with the keys (or typing) is play too; the count starts once they are let go.
TEST_F(IdleTest, KeysStartTheCountAgain) {
  Seconds(20);
  engine().input().SetKey(engine::KeyCode::D, true);
  // The D key is held past the 30 second mark of the game. Left is then held 25 seconds and
  // followed by 28 idle ones, 53 since it was pressed, so the empty list shows that the count runs
  // from the release.
  Seconds(25);
  engine().input().SetKey(engine::KeyCode::D, false);
  engine().input().SetKey(engine::KeyCode::Left, true);
  Seconds(25);
  engine().input().SetKey(engine::KeyCode::Left, false);
  Seconds(28);
  // Typed text restarts the count as well: without it, the 28 seconds before and 29 after would
  // add up to 57 and bring a request.
  engine().input().AddText("名");
  Frames(1);
  Seconds(29);
  EXPECT_TRUE(requests.empty());
  Seconds(2);
  EXPECT_EQ(requests.size(), 1u);
}

// The seconds counted in skipped frames: the requests come in the very frames they come in
// when every frame runs, a touch between them included, and the count does not make every
// second's frame run.
TEST_F(IdleTest, SkippedFramesAskInTheSameFramesWithoutRunningEverySecond) {
  const auto play = [&](bool skip) {
    // Ends the session SetUp or the previous run left, and clears the lists, so both runs start
    // from the same point and their frame numbers can be compared.
    session_.reset();
    requests.clear();
    requestFrames.clear();
    StartGame();
    engine().SetSkipQuietFrames(skip);
    // Read after StartGame, so frames run during start-up are not counted.
    const std::int64_t before = engine().framesRun();
    // Puts the touch within a second, not on its edge, so skipping must keep the part of a second
    // already counted.
    Seconds(47.3);
    engine().input().SetMouseButton(0, true);
    Frames(1);
    engine().input().SetMouseButton(0, false);
    Seconds(95);
    return std::pair{requestFrames, engine().framesRun() - before};
  };
  const auto [skipped, skippedRun] = play(true);
  const auto [stepped, steppedRun] = play(false);
  ASSERT_EQ(stepped.size(), 4u);  // at 30 s, then 30, 60 and 90 s after the touch
  EXPECT_EQ(skipped, stepped);
  // The run covers about 142 seconds at 60 frames each, some 8500 frames when all are run. With
  // skipping, fewer than 71 may run, under one for every two seconds.
  EXPECT_GT(steppedRun, 142 * 60 - 2);
  EXPECT_LT(skippedRun, 142 / 2) << "frames still run for every second";
}

// The 20 seconds counted and the 60 at scale zero would pass 30 twice over if the watch used real
// time.
TEST_F(IdleTest, TheCountStandsStillAtTimeScaleZero) {
  Seconds(20);
  engine().time().timeScale = 0;
  Seconds(60);
  EXPECT_TRUE(requests.empty());
}

}  // namespace
