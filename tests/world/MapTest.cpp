// The map on the real world: finished-floor copies, milestone, hundred and moving labels,
// the board, upgrades applied to the tuning table, the repair button and the debris group.
#include <gtest/gtest.h>

#include "game/core/MainManager.h"
#include "game/core/CommonHandle.h"
#include "game/ui/UIManager.h"
#include "game/world/SingleMap.h"
#include "game/presentation/WorldLabel.h"
#include "world/WorldFixture.h"

namespace {

using game::MainManager;

using game::CommonHandle;

// Drives a running game and reads back what the map shows for the tower's state. Each test starts
// a worldtest::Game from stored values, takes its SingleMap, changes the tower through FinishFloor
// or calls on the hub, and then checks child objects, board text, textures and labels.
// FloorHeights gives the heights of the floor copies with one name, in child order, and Labels
// counts the children of the label group. The last test instead moves the visible range with
// ShowAround and checks which heights need no new floors.
std::vector<float> FloorHeights(game::SingleMap& m, const char* name) {
  std::vector<float> out;
  for (engine::Transform* t : m.floorGroup()->transform().children()) {
    if (t->gameObject().name() == name) out.push_back(t->position().y);
  }
  return out;
}

int Labels(game::SingleMap& m) { return m.labelGroup()->transform().childCount(); }

TEST(Map, EmptyTowerHasNoFinishedFloorAndTheBoardShowsZeroAndOne) {
  worldtest::Game g;
  game::SingleMap& m = *g.map().GetMap();
  EXPECT_EQ(m.floorGroup()->transform().childCount(), 0);
  EXPECT_EQ(m.BoardText("Floor"), "0");
  EXPECT_EQ(m.BoardText("Money"), "1");
  EXPECT_EQ(m.BoardText("Money2"), "1");
  EXPECT_EQ(Labels(m), 0);
  EXPECT_FALSE(m.movingLabel());
  EXPECT_EQ(MainManager::Instance().GetBrickPointPos(), m.mapObject()->transform().Find("GetPoint")->position());
  EXPECT_EQ(MainManager::Instance().GetFloorStairsPos(), m.mapObject()->transform().Find("StairsPoint")->position());
}

TEST(Map, FinishedFloorsMoveTheTopCopyAndAddLowCopies) {
  worldtest::Game g;
  game::SingleMap& m = *g.map().GetMap();
  worldtest::FinishFloor(g);
  EXPECT_EQ(FloorHeights(m, "FloorSecond"), (std::vector<float>{0.0f}));
  EXPECT_TRUE(FloorHeights(m, "FloorLow").empty());
  // The body of a new copy appears a second later, as the floor ends its rise.
  engine::GameObject& col = m.topFloor()->transform().Find("Col")->gameObject();
  // FinishFloor runs only 0.35 seconds after the last brick, so the one-second delay cannot have
  // passed yet.
  EXPECT_FALSE(col.activeSelf());
  g.Run(1.0);
  EXPECT_TRUE(col.activeSelf());
  worldtest::FinishFloor(g);
  EXPECT_EQ(FloorHeights(m, "FloorSecond"), (std::vector<float>{4.3f}));
  EXPECT_EQ(FloorHeights(m, "FloorLow"), (std::vector<float>{0.0f}));
  EXPECT_EQ(m.BoardText("Floor"), "2");
}

TEST(Map, StartAtThirtyHasPassedMilestonesAndTheBoardOnTheNext) {
  worldtest::Game g({{"CurLevel", 30}});
  game::SingleMap& m = *g.map().GetMap();
  // Four milestones lie at or below 30, so four labels stand. The index counts from zero, so 4
  // points at the fifth milestone, 44, which is the picture on the board.
  EXPECT_EQ(Labels(m), 4);
  EXPECT_EQ(m.milestoneIndex(), 4);
  EXPECT_EQ(m.boardMaterial()->mainTexture, g.engine().resources().LoadTexture("Map/FloorPanelTexture/44"));
  EXPECT_EQ(FloorHeights(m, "FloorLow").size(), 29u);
  // The vectors compare floats exactly, so the height has to equal the single product 4.3f * 29.
  // Adding 4.3 up floor by floor could differ in the last bits.
  EXPECT_EQ(FloorHeights(m, "FloorSecond"), (std::vector<float>{4.3f * 29}));
  EXPECT_EQ(m.BoardText("Money"), "3");
  // Floors already there at start-up skip the one-second wait: their bodies are on after the
  // single frame the fixture runs.
  for (engine::Transform* low : m.floorGroup()->transform().children()) {
    EXPECT_TRUE(low->Find("Col")->gameObject().activeSelf());
  }
}

TEST(Map, TenFloorRewardGrowsTheMapLevelByLevel) {
  worldtest::Game g({{"CurLevel", 3}});
  game::SingleMap& m = *g.map().GetMap();
  // Level 3 plus ten is 13, so the top copy goes to 4.3 * 12 and twelve low copies fill 0 to 11.
  // No frame runs before the checks, so the call itself has to do all the work.
  g.hub().RefreshTenFloor();
  EXPECT_EQ(FloorHeights(m, "FloorSecond"), (std::vector<float>{4.3f * 12}));
  const std::vector<float> lows = FloorHeights(m, "FloorLow");
  ASSERT_EQ(lows.size(), 12u);
  EXPECT_FLOAT_EQ(lows.back(), 4.3f * 11);
  EXPECT_EQ(Labels(m), 2);  // 5 and 10
  EXPECT_EQ(m.milestoneIndex(), 2);
}

TEST(Map, PastSeventyTheMovingLabelFollowsAndHundredsGetAFixedLabel) {
  {
    // This game lives in its own block so that it ends before the next one starts; both are
    // reached through the same MainManager instance.
    worldtest::Game g({{"CurLevel", 69}});
    game::SingleMap& m = *g.map().GetMap();
    worldtest::FinishFloor(g);  // 70: the last milestone; the board stays on its picture
    EXPECT_EQ(Labels(m), 6);
    EXPECT_EQ(m.milestoneIndex(), 5);
    EXPECT_EQ(m.boardMaterial()->mainTexture, g.engine().resources().LoadTexture("Map/FloorPanelTexture/70"));
    EXPECT_FALSE(m.movingLabel());
    worldtest::FinishFloor(g);  // 71
    ASSERT_TRUE(m.movingLabel());
    // The label marks the roof of 71 floors, 4.3 * 71, one floor above the base of the top copy.
    // It is not counted among the label group's children, which stay at six.
    EXPECT_FLOAT_EQ(m.movingLabel()->transform().position().y, 4.3f * 71);
    EXPECT_EQ(m.milestoneIndex(), 5);
    EXPECT_EQ(Labels(m), 6);
  }
  worldtest::Game h({{"CurLevel", 99}});
  game::SingleMap& n = *h.map().GetMap();
  EXPECT_TRUE(n.hundredLabels().empty());
  worldtest::FinishFloor(h);
  ASSERT_EQ(n.hundredLabels().size(), 1u);
  engine::GameObject* hundred = n.hundredLabels()[0].Get();
  EXPECT_FLOAT_EQ(hundred->transform().position().y, 4.3f * 100);
  EXPECT_EQ(game::GetWorldText(&hundred->transform().Find("Floor")->gameObject()), "100");
  EXPECT_FLOAT_EQ(n.movingLabel()->transform().position().y, 4.3f * 100);
}

TEST(Map, UpgradeLevelsSetTheTuningTable) {
  worldtest::Game g({{"StairsSpeed", 25}, {"Defense", 50}, {"Earnings", 10}});
  EXPECT_FLOAT_EQ(MainManager::Instance().StairsTime(), 0.4f);
  EXPECT_FLOAT_EQ(MainManager::Instance().DefenseScale(), 0.5f);
  EXPECT_FLOAT_EQ(MainManager::Instance().EarningsScale(), 1.1f);
  // Each row points into the map's own table, so the value is read after CountScience has changed
  // it.
  struct Row {
    const char* key;
    int level;
    const float* value;
    float expected;
  };
  const game::UpgradeScales& scales = g.map().GetMap()->Scales();
  // Stairs time is 0.5 / (1 + level / 100): level 20 gives 0.5 / 1.2 and level 100 gives 0.25.
  // Defense is 1 - level / 100 and stops at 0, so 120 does not give -0.2. Row order matters:
  // Earnings goes back to 1.0 just before the unknown key, which must leave it there.
  const Row rows[] = {{"StairsSpeed", 0, &scales.StairsTime, 0.5f},
                      {"StairsSpeed", 20, &scales.StairsTime, 0.5f / 1.2f},
                      {"StairsSpeed", 100, &scales.StairsTime, 0.25f},
                      {"Defense", 100, &scales.DefenseScale, 0.0f},
                      {"Defense", 120, &scales.DefenseScale, 0.0f},
                      {"Earnings", 0, &scales.EarningsScale, 1.0f},
                      {"Unknown", 50, &scales.EarningsScale, 1.0f}};
  for (const Row& r : rows) {
    g.hub().CountScience(r.key, r.level);
    EXPECT_FLOAT_EQ(*r.value, r.expected) << r.key << " " << r.level;
  }
}

TEST(Map, RepairButtonAndDebrisGroup) {
  worldtest::Game g;
  game::SingleMap& m = *g.map().GetMap();
  EXPECT_FALSE(m.fixedPanel()->activeSelf());
  g.hub().SwitchFixed(true);
  EXPECT_TRUE(m.fixedPanel()->activeSelf());
  g.hub().SeedMessage(game::MessageType::Fixed, std::make_shared<game::MessageBase>(0));
  EXPECT_FALSE(m.fixedPanel()->activeSelf());
  m.OnFixedClick();
  EXPECT_TRUE(game::UIManager::Instance().IsPanelOpen("PanelMessage"));

  engine::GameObject& debris = g.engine().scene().CreateObject("Debris");
  debris.transform().SetPosition({3, 9, 4});
  // The new parent must not shift the object: its world position stays (3, 9, 4).
  g.hub().SetParent2Map(game::InMapParent::Broken, &debris.transform());
  EXPECT_EQ(debris.transform().parent(), &m.brokenGroup()->transform());
  EXPECT_EQ(debris.transform().position(), (engine::Vector3{3, 9, 4}));
}

// What the camera may reach in frames nobody sees without the map building anything:
// heights whose floors and labels are all there, beyond the band filled last too, and
// not one floor past them either way.
TEST(Map, BuildsNothingOnlyWhereEveryFloorAroundIsThere) {
  worldtest::Game g({{"CurLevel", 3000}, {"MyBest", 1}});
  game::SingleMap& m = *g.map().GetMap();
  const float h = CommonHandle::SingleFloorHeight;
  const auto at = [h](float floor) { return h * floor; };
  m.ShowAround(at(1500.5f));
  struct Case {
    const char* name;
    float lo, hi;  // in floors
    bool nothing;
  };
  // Bands are one floor high, so 1500.02 to 1500.98 stays inside the band of floor 1500, while
  // 1499.9 and 1501.1 each reach into a neighbour. The 0.02 margins keep float rounding away from
  // the band edges.
  const Case shown[] = {
      {"within the band filled", 1500.02f, 1500.98f, true},
      {"a floor lower", 1499.9f, 1500.5f, false},
      {"a floor higher", 1500.5f, 1501.1f, false},
  };
  for (const Case& c : shown) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.BuildsNothingWithin(at(c.lo), at(c.hi)), c.nothing);
  }
  // Two floors down and up and back: the bands between are all there, not one beyond.
  m.ShowAround(at(1498.5f));
  m.ShowAround(at(1502.5f));
  // Coming back to the middle makes 1500 the last band filled, so the wider range below can pass
  // only if the earlier floors are still there.
  m.ShowAround(at(1500.5f));
  const Case visited[] = {
      {"the floors visited", 1498.02f, 1502.98f, true},
      {"below them", 1497.9f, 1500.5f, false},
      {"above them", 1500.5f, 1503.1f, false},
  };
  for (const Case& c : visited) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m.BuildsNothingWithin(at(c.lo), at(c.hi)), c.nothing);
  }
  // Each band asked is what ShowAround fills: there, it builds nothing.
  const int built = m.builtLowFloors();
  for (const float floor : {1498.02f, 1502.98f}) m.ShowAround(at(floor));
  EXPECT_EQ(m.builtLowFloors(), built);
}

}  // namespace
