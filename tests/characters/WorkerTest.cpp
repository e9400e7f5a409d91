// Hired workers on the real world: levels, hiring, the full order cycle with and without
// the staircase, the floor lift, waiting on a broken tower and waking after a repair.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/core/GameSeams.h"
#include "game/core/MainManager.h"
#include "game/characters/CharacterAI.h"
#include "engine/render/Camera.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainMono.h"
#include "game/presentation/WorldLabel.h"
#include "world/WorldFixture.h"

namespace {

using game::AIOver;
using game::CharaState;

// Samples a worker's order every frame and keeps each change.
struct OrderTrace {
  std::vector<AIOver> orders;
  bool climbed = false;
  float maxHeight = 0;
  void Sample(const game::CharacterAI& ai) {
    if (orders.empty() || orders.back() != ai.CurOrder()) orders.push_back(ai.CurOrder());
    climbed |= ai.IsStairsing == CharaState::floor1StairsUp;
    maxHeight = std::max(maxHeight, ai.GetPos().y);
  }
  // Whether want appears in order as a subsequence of the trace.
  bool Has(const std::vector<AIOver>& want) const {
    std::size_t i = 0;
    for (AIOver o : orders) {
      if (i < want.size() && o == want[i]) ++i;
    }
    return i == want.size();
  }
};

TEST(Worker, LevelSetsSpeedAndCapacity) {
  worldtest::Game g;
  struct Row {
    int level;
    float speed;
    int capacity;
  };
  const Row rows[] = {{1, 11, 11}, {2, 12, 12}, {10, 20, 20}, {20, 30, 30}, {25, 35, 30}};
  g.hub().RefreshAIData("PersonB", 1);
  ASSERT_EQ(g.ai().Count(), 1u);
  game::CharacterAI* ai = g.ai().GetAI("PersonB");
  ASSERT_TRUE(ai);
  for (const Row& r : rows) {
    g.hub().RefreshAIData("PersonB", r.level);
    EXPECT_FLOAT_EQ(ai->Speed(), r.speed) << r.level;
    EXPECT_EQ(ai->MaxBox(), r.capacity) << r.level;
  }
  EXPECT_EQ(g.ai().Count(), 1u);
  // Only level 1 hires: a later level for a key without a worker does nothing.
  g.hub().RefreshAIData("PersonC", 3);
  EXPECT_EQ(g.ai().Count(), 1u);
}

TEST(Worker, StoredLevelsHireAtStartAndANewWorkerHeadsForThePickUpPoint) {
  worldtest::Game g({{"PersonA", 3}, {"PersonC", 1}});
  EXPECT_EQ(g.ai().Count(), 2u);
  EXPECT_FALSE(g.ai().GetAI("PersonB"));
  game::CharacterAI* a = g.ai().GetAI("PersonA");
  EXPECT_EQ(a->MaxBox(), 13);
  EXPECT_FLOAT_EQ(a->Speed(), 13);
  EXPECT_EQ(a->CurOrder(), AIOver::GoGetPoint);
  EXPECT_GT(a->Velocity().Length(), 1.0f);
}

TEST(Worker, FullCycleAtLevelZeroSkipsTheStairs) {
  worldtest::Game g({{"PersonA", 1}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  OrderTrace trace;
  const bool done = g.RunUntil([&] {
    trace.Sample(*ai);
    return trace.Has({AIOver::GoGetPoint, AIOver::GetBricking, AIOver::GoInStairsUp, AIOver::PutBricking,
                      AIOver::GoInStairsDown, AIOver::GoGetPoint, AIOver::GetBricking});
  }, 30);
  EXPECT_TRUE(done);
  EXPECT_FALSE(trace.climbed);
  EXPECT_LT(trace.maxHeight, 0.5f);
  g.Run(0.4);
  EXPECT_EQ(g.floor().FinishedBricks(), 11);
}

TEST(Worker, FullCycleAboveLevelZeroClimbsLaysAndDescends) {
  worldtest::Game g({{"PersonA", 1}, {"CurLevel", 1}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  OrderTrace trace;
  const bool done = g.RunUntil([&] {
    trace.Sample(*ai);
    return trace.Has({AIOver::GoGetPoint, AIOver::GetBricking, AIOver::GoInStairsUp, AIOver::InStairsUp,
                      AIOver::PutBricking, AIOver::GoInStairsDown, AIOver::InStairsDown, AIOver::GoGetPoint,
                      AIOver::GetBricking});
  }, 40);
  EXPECT_TRUE(done);
  EXPECT_TRUE(trace.climbed);
  EXPECT_NEAR(trace.maxHeight, 4.3f, 0.05f);
  EXPECT_LT(ai->GetPos().y, 0.5f);
  EXPECT_EQ(ai->IsStairsing, CharaState::floor1Normal);
  g.Run(0.4);
  EXPECT_EQ(g.floor().FinishedBricks(), 11);
}

TEST(Worker, WorkerOnTheRoofIsLiftedWithTheFinishedFloor) {
  worldtest::Game g({{"PersonA", 10}, {"CurLevel", 1}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::PutBricking && ai->IsStairsing == CharaState::roofNormal; }, 20));
  worldtest::FinishFloor(g);
  ASSERT_EQ(g.hub().GetLevel(), 2);
  EXPECT_EQ(ai->IsStairsing, CharaState::floorUpgread);
  EXPECT_EQ(ai->CurOrder(), AIOver::UpgreadFloor);
  g.Run(1.0);
  EXPECT_NEAR(ai->GetPos().y, 8.6f, 0.05f);
  EXPECT_EQ(ai->IsStairsing, CharaState::roofNormal);
  EXPECT_TRUE(ai->CurOrder() == AIOver::PutBricking || ai->CurOrder() == AIOver::GoInStairsDown);
}

TEST(Worker, NoFreeSlotMakesTheWorkerStandAndRetry) {
  worldtest::Game g({{"PersonA", 1}});
  // Every ground slot taken, as if the bricks were still flying in.
  for (int i = 0; i < 70; ++i) g.floor().bricks()[static_cast<std::size_t>(i)].col->SetEnabled(false);
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::PutBricking; }, 20));
  g.Run(0.5);
  EXPECT_EQ(ai->CurOrder(), AIOver::PutBricking);
  EXPECT_EQ(ai->Velocity().Length(), 0.0f);
  EXPECT_EQ(ai->Anim()->state(), "Idle");
  const int carried = ai->BoxCount();
  g.floor().bricks()[5].col->SetEnabled(true);
  g.Run(2.0);
  EXPECT_EQ(ai->BoxCount(), carried - 1);
}

TEST(Worker, AllBrokenTowerHoldsFullWorkersUntilARepair) {
  struct Row {
    int level, broken;
    bool allBroken;
  };
  const Row rows[] = {{10, 9, true}, {10, 8, false}, {2, 1, false}, {3, 2, true}};
  for (const Row& r : rows) {
    worldtest::Game g({{"CurLevel", r.level}, {"BrokenLevel", r.broken}});
    EXPECT_EQ(game::CharacterAI::TowerAllBroken(), r.allBroken) << r.level << "/" << r.broken;
  }

  worldtest::Game g({{"CurLevel", 10}, {"BrokenLevel", 9}, {"PersonA", 1}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::GetBrickOver; }, 20));
  g.Run(5.0);
  EXPECT_EQ(ai->CurOrder(), AIOver::GetBrickOver);
  EXPECT_EQ(ai->Velocity().Length(), 0.0f);
  EXPECT_TRUE(ai->InGetPointZone());

  // Stepping out of the zone and back while full: the refused pick-up says why.
  engine::LogCapture capture;
  const engine::Vector3 at = ai->GetPos();
  ai->GetTran()->SetPosition(at + engine::Vector3{20, 0, 0});
  g.Frames(2);
  ai->GetTran()->SetPosition(at);
  g.Frames(2);
  EXPECT_TRUE(capture.Contains("条件：False      条件2：True"));

  g.engine().store().SetInt("BrokenLevel", 0);
  g.hub().SeedMessage(game::MessageType::Fixed, std::make_shared<game::MessageBase>(0));
  g.Run(0.15);
  EXPECT_EQ(ai->CurOrder(), AIOver::GetBrickOver);
  g.Run(0.1);
  EXPECT_EQ(ai->CurOrder(), AIOver::GoInStairsUp);
}

// The tower grows under a worker that is on its way down but not on the roof any more (the
// ten-floor reward, or a floor finished while it walks the stairs' edge): it is down
// already, so it heads for the pick-up point instead of riding up to walk off the roof.
TEST(Worker, AWorkerBoundDownstairsWhenTheTowerGrowsUnderItStaysOnTheGround) {
  worldtest::Game g({{"PersonA", 1}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::GoInStairsDown; }, 30));
  // Off the floor's area, short of the stairs.
  ai->GetTran()->SetPosition({3.0f, 0, -1.0f});
  ai->Move(game::MainManager::Instance().GetFloorStairsPos() - ai->GetPos());
  g.hub().RefreshTenFloor();
  ASSERT_EQ(g.hub().GetLevel(), 10);
  OrderTrace trace;
  ASSERT_TRUE(g.RunUntil([&] {
    trace.Sample(*ai);
    return ai->CurOrder() == AIOver::GetBricking;
  }, 20)) << game::AIOverName(ai->CurOrder());
  EXPECT_FALSE(trace.climbed);
  EXPECT_LT(trace.maxHeight, 0.5f);
  // And the next round goes up the ten floors as usual.
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::PutBricking; }, 30));
  EXPECT_NEAR(ai->GetPos().y, 43.0f, 0.1f);
}

// Zones end only the walks that head for them.
TEST(Worker, CrossingAZoneOnTheWayElsewhereKeepsTheOrder) {
  worldtest::Game g({{"PersonA", 1}, {"CurLevel", 3}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::GoGetPoint; }, 5));
  // Through the stairs' foot on the way to the pick-up point: no climb.
  ai->GetTran()->SetPosition(game::MainManager::Instance().GetFloorStairsPos() + engine::Vector3{1.5f, 0, 0});
  ai->Move(game::MainManager::Instance().GetBrickPointPos() - ai->GetPos());
  OrderTrace trace;
  ASSERT_TRUE(g.RunUntil([&] {
    trace.Sample(*ai);
    return ai->CurOrder() == AIOver::GetBricking;
  }, 20));
  EXPECT_FALSE(trace.climbed);
  EXPECT_LT(trace.maxHeight, 0.5f);
  EXPECT_EQ(trace.orders.front(), AIOver::GoGetPoint);
  EXPECT_TRUE(ai->InGetPointZone());
}

// A walk that begins inside the zone it heads for gets no contact: a full worker held by a
// broken tower and standing on the stairs' foot neither climbs while held nor stands there
// for good once the repair sends it up.
TEST(Worker, AWalkThatBeginsInsideItsZoneStillEnds) {
  worldtest::Game g({{"CurLevel", 10}, {"BrokenLevel", 9}, {"PersonA", 1}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::GetBrickOver; }, 20));
  ai->GetTran()->SetPosition(game::MainManager::Instance().GetFloorStairsPos() + engine::Vector3{0.1f, 0, 0.1f});
  g.Run(1.0);
  EXPECT_EQ(ai->CurOrder(), AIOver::GetBrickOver);
  EXPECT_LT(ai->GetPos().y, 0.5f);
  g.engine().store().SetInt("BrokenLevel", 0);
  g.hub().SeedMessage(game::MessageType::Fixed, std::make_shared<game::MessageBase>(0));
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::PutBricking; }, 15)) << game::AIOverName(ai->CurOrder());
  EXPECT_NEAR(ai->GetPos().y, 43.0f, 0.1f);
}

TEST(Worker, AWorkerHeldByABrokenTowerSetsOffWhenTheTowerGrowsPastIt) {
  worldtest::Game g({{"CurLevel", 10}, {"BrokenLevel", 9}, {"PersonA", 1}});
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(g.RunUntil([&] { return ai->CurOrder() == AIOver::GetBrickOver; }, 20));
  g.Run(1.0);
  ASSERT_EQ(ai->CurOrder(), AIOver::GetBrickOver);
  g.hub().RefreshTenFloor();
  g.Frames(2);
  EXPECT_EQ(ai->CurOrder(), AIOver::GoInStairsUp);
}

// The order line is rewritten at each change of order, whole: the last order, the current
// one and the stairs state, nothing left of the line before.
TEST(Worker, TheOrderLineNamesTheLastAndTheCurrentOrder) {
  worldtest::Game g;
  g.hub().RefreshAIData("PersonA", 1);
  game::CharacterAI* ai = g.ai().GetAI("PersonA");
  ASSERT_TRUE(ai);
  engine::Transform* label = ai->GetTran()->Find("Log/Text");
  ASSERT_TRUE(label);
  AIOver last = ai->CurOrder();
  for (const AIOver order : {AIOver::GoInStairsUp, AIOver::PutBricking, AIOver::BrickOver, AIOver::BrickOver}) {
    ai->SetCurOrder(order);
    const std::string expected = std::string("Last:") + game::AIOverName(last) + "   curPos：" + game::AIOverName(order) +
                                 "   IsStairsing:" + game::CharaStateName(ai->IsStairsing);
    EXPECT_EQ(game::GetWorldText(&label->gameObject()), expected);
    last = order;
  }
}

// The order line above a worker's head is for debugging: shown only with --debug.
TEST(Worker, TheOrderLineShowsOnlyInDebugRuns) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "player");
    worldtest::Game g;
    game::GameSeams::Current().debugKeys = debug;
    g.hub().RefreshAIData("PersonA", 1);
    game::GameSeams::Current().debugKeys = false;
    game::CharacterAI* ai = g.ai().GetAI("PersonA");
    ASSERT_TRUE(ai);
    engine::Transform* label = ai->GetTran()->Find("Log/Text");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->gameObject().activeInHierarchy(), debug);
    // It still follows the orders, for whoever turns it on, and faces the camera to be read
    // the right way round, whichever way the worker walks.
    game::GameSeams::Current().debugKeys = debug;
    ai->Move({0, 0, -1});
    g.Run(0.5);
    game::GameSeams::Current().debugKeys = false;
    EXPECT_NE(game::GetWorldText(&label->gameObject()).find("curPos："), std::string::npos);
    if (debug) {
      const engine::Camera* cam = engine::Camera::main();
      ASSERT_TRUE(cam);
      EXPECT_LT(engine::Quaternion::Angle(label->rotation(), cam->transform().rotation()), 0.5f);
    }
  }
}

}  // namespace
