// A whole game started on a save it cannot write: the level and money are played on, the
// player is told once on the Tips layer, and the values reach the file once it can be
// written again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/world/MapHandle.h"
#include "game/world/SingleFloor.h"
#include "game/world/SingleMap.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"
#include "support/SqliteFaults.h"

namespace {

using testing_support::SqliteFaults;

struct Case {
  const char* name;
  SqliteFaults::Fault fault;
  const char* toast;
};

class SaveFaultGame : public testing_support::GameFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SaveProgress() {
    engine::KeyValueStore s(dir_.path() / "prefs.sqlite");
    s.SetInt("MyBest", 1);
    s.SetInt("CurLevel", 42);
    s.SetInt("MyMoney", 9000);
    s.SetInt("BgMusic", 1);
  }
  int Told(const std::string& text) {
    const auto& tips = game::UIManager::Instance().shownTips();
    return static_cast<int>(std::count(tips.begin(), tips.end(), text));
  }
};

TEST_P(SaveFaultGame, KeepsTheLevelTellsThePlayerOnceAndSavesLater) {
  SaveProgress();
  SqliteFaults faults;
  faults.Set(GetParam().fault);
  engine::LogCapture log;
  StartGame();
  Seconds(12);  // earnings ticks change the money: writes that fail
  EXPECT_EQ(game::MainManager::Instance().GetLevel(), 42);
  const int money = game::DataManager::Instance().GetGold();
  EXPECT_GT(money, 9000);
  EXPECT_EQ(Told(GetParam().toast), 1);
  EXPECT_EQ(log.Count("progress cannot be saved"), 1);
  EXPECT_GT(engine().store().unsaved(), 0u);
  EXPECT_TRUE(engine().store().movedAside().empty());

  faults.Set(SqliteFaults::Fault::None);
  // Attempts are spaced a real second apart; game time here runs far faster than that.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Seconds(6);  // the next change writes everything held
  EXPECT_EQ(engine().store().unsaved(), 0u);
  const int later = game::DataManager::Instance().GetGold();
  session_.reset();
  engine::KeyValueStore s(dir_.path() / "prefs.sqlite");
  EXPECT_EQ(s.GetInt("CurLevel"), 42);
  EXPECT_EQ(s.GetInt("MyMoney"), later);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultGame,
                         ::testing::Values(Case{"DiskFull", SqliteFaults::Fault::DiskFull, "存储空间不足，游戏进度暂时无法保存"},
                                           Case{"ReadOnly", SqliteFaults::Fault::ReadOnly, "存档目录只读，游戏进度暂时无法保存"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Stored values the game never writes: a start still plays.
class StoredRange : public testing_support::GameFixture {};

TEST_F(StoredRange, ANegativeLevelStartsAtTheGround) {
  {
    engine::KeyValueStore s(dir_.path() / "prefs.sqlite");
    s.SetInt("MyBest", 1);
    s.SetInt("CurLevel", -5);
    s.SetInt("BrokenLevel", 7);
    s.SetInt("StairsSpeed", -100);
  }
  engine::LogCapture log;
  StartGame();
  Seconds(1);
  EXPECT_EQ(game::MainManager::Instance().GetLevel(), 0);
  EXPECT_EQ(engine().store().GetInt("CurLevel"), 0);
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 0);
  EXPECT_EQ(engine().store().GetInt("StairsSpeed"), 0);
  EXPECT_TRUE(log.Contains("stored CurLevel -5 is out of range; using 0"));
}

// At most every floor but the ground one can be broken, and a floor under construction
// holds at most 145 bricks (the 146th finishes it).
TEST_F(StoredRange, BrokenFloorsAndLaidBricksAreKeptWithinTheTower) {
  struct RangeCase {
    int level, broken, bricks;
    int wantBroken, wantBricks;
  };
  const RangeCase cases[] = {{10, 10, 146, 9, 145}, {10, 25, -3, 9, 0}, {10, 9, 145, 9, 145}, {1, 1, 0, 0, 0}, {3, 2, 70, 2, 70}};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " broken " + std::to_string(c.broken) + " bricks " +
                 std::to_string(c.bricks));
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove_all(entry.path());
    {
      engine::KeyValueStore s(dir_.path() / "prefs.sqlite");
      s.SetInt("MyBest", 1);
      s.SetInt("CurLevel", c.level);
      s.SetInt("BrokenLevel", c.broken);
      s.SetInt("FloorBricks", c.bricks);
    }
    StartGame();
    Seconds(0.1);
    EXPECT_EQ(engine().store().GetInt("BrokenLevel"), c.wantBroken);
    EXPECT_EQ(engine().store().GetInt("FloorBricks"), c.wantBricks);
    EXPECT_EQ(game::MainManager::Instance().GetMapHandle()->GetFloor()->FinishedBricks(), c.wantBricks);
    session_.reset();
  }
}

}  // namespace

namespace {

// A tower of ten million floors starts like any other: only the floors within the camera's
// reach of the ground and of the roof are built, and more as the camera moves.
TEST_F(StoredRange, ALevelOfTenMillionStartsWithOnlyWhatTheCameraReaches) {
  {
    engine::KeyValueStore s(dir_.path() / "prefs.sqlite");
    s.SetInt("MyBest", 1);
    s.SetInt("CurLevel", 10'000'000);
  }
  StartGame();
  Frames(10);
  EXPECT_EQ(game::MainManager::Instance().GetLevel(), 10'000'000);
  game::SingleMap& map = *game::MainManager::Instance().GetMapHandle()->GetMap();
  const int band = 2 * game::SingleMap::kReachFloors + 1;
  EXPECT_LE(map.builtLowFloors(), 2 * band);
  EXPECT_GE(map.builtLowFloors(), band);
  EXPECT_EQ(map.BoardText("Floor"), "10000000");
  // Half-way up, the floors around appear.
  const int before = map.builtLowFloors();
  map.ShowAround(4.3f * 5'000'000);
  EXPECT_EQ(map.builtLowFloors(), before + band);
  map.ShowAround(4.3f * 5'000'000);
  EXPECT_EQ(map.builtLowFloors(), before + band);
}

}  // namespace
