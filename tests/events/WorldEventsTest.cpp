// Disasters, customers and messages on the real tower: levels, defence and broken floors
// read from the store at start-up, the overlay hung under the map, workers stopping on an
// all-broken tower, and the figures' flights.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <functional>

#include "engine/render/MeshRenderer.h"
#include "game/core/MainManager.h"
#include "game/core/CommonHandle.h"
#include "game/core/GameStats.h"
#include "game/core/MainMono.h"
#include "game/presentation/ClientModel.h"
#include "support/DrawnFrames.h"
#include "game/economy/DisasterHandle.h"
#include "game/presentation/PoolHandle.h"
#include "game/presentation/ToolsManager.h"
#include "game/world/MapHandle.h"
#include "game/world/SingleMap.h"
#include "EventsFixture.h"

namespace {

using game::DisType;
using game::MessageType;
using game::MsgData;
using game::MsgType;

// Stands in for the message panel: records every damage and, when asked, pays for its
// repair in the next frame, as a player who always repairs at once would.
class DamageWatch {
 public:
  explicit DamageWatch(bool repair) : repair_(repair) {
    game::MainManager::Instance().RegisterGameMessage(this, &DamageWatch::OnMessage);
  }
  ~DamageWatch() {
    if (game::MainManager::HasInstance()) game::MainManager::Instance().UnregisterGameMessage(this, &DamageWatch::OnMessage);
  }
  std::vector<MsgData> damages;
  std::vector<double> times;

 private:
  void OnMessage(MessageType type, game::MessagePtr msg) {
    if (type != MessageType::Broken) return;
    const auto m = std::dynamic_pointer_cast<MsgData>(msg);
    damages.push_back(*m);
    times.push_back(engine::Engine::Get().time().time);
    if (!repair_) return;
    game::ToolsManager::Instance().DelayCall(0, [m] {
      game::DataManager::Instance().IncomeExpensesParameter1(-m->Busy);
      game::MainManager::Instance().SeedMessage(MessageType::Fixed, m);
    });
  }
  bool repair_;
};

class WorldEvents : public events_test::EventsFixture {
 protected:
  game::DisasterHandle& dh() { return *hub().GetDisasterHandle(); }
  game::ClientModel& cm() { return *hub().GetClientModel(); }
  std::size_t FiguresInScene() {
    return game::ToolsManager::Instance().GetPoolHandle()->InSceneCount(game::PoolType::ClientModel);
  }
};

TEST_F(WorldEvents, BelowLevelFiveNoDisasterIsEverAnnounced) {
  Start({{"CurLevel", 4}});
  Seconds(1000);
  EXPECT_EQ(hud().disastersAnnounced, 0);
  EXPECT_EQ(game::GameStats::Get().disasters, 0);
}

// The countdown runs from the start whatever the level; a tower that grows past level 5
// during the session gets its first disaster at the next tick of that same timer.
TEST_F(WorldEvents, ATowerThatGrowsPastLevelFiveMidRunMeetsTheRunningCountdown) {
  Start({{"CurLevel", 4}});
  DamageWatch watch(/*repair=*/false);
  Seconds(3 + 300 * 2 + 10);
  EXPECT_EQ(hud().disastersAnnounced, 0);
  hub().RefreshTenFloor();
  ASSERT_EQ(hub().GetLevel(), 14);
  // The next tick is at 3 + 3 * 300 s, not 300 s after the growth.
  Seconds(902.9 - engine().time().time);
  EXPECT_EQ(hud().disastersAnnounced, 0);
  Seconds(0.2);
  EXPECT_EQ(hud().disastersAnnounced, 1);
  Seconds(300);
  ASSERT_EQ(watch.damages.size(), 1u);
  EXPECT_NEAR(watch.times[0], 1203.0, 0.1);
  EXPECT_EQ(watch.damages[0].MsgNum1, 0);
}

// Per-floor earnings as the player reads them off the shop: 50 for floors 1-10, 60 up to
// 50, 80 up to 100. Summed floor by floor, so it shares nothing with the game's formula.
int EarningsOfFloors(int from, int to) {
  int sum = 0;
  for (int f = from + 1; f <= to; ++f) sum += f <= 10 ? 50 : f <= 50 ? 60 : 80;
  return sum;
}

// Strikes on a tall tower that is already damaged: each one starts from the floors broken
// before it, and its repair costs what exactly those floors earn, across the earnings bands.
TEST_F(WorldEvents, StrikesOnABrokenTallTowerCostTheEarningsOfTheFloorsTheyBreak) {
  Start({{"CurLevel", 60}, {"BrokenLevel", 8}});
  DamageWatch watch(/*repair=*/false);
  Seconds(300 * 6);
  ASSERT_GE(watch.damages.size(), 3u);
  int before = 8;
  for (const MsgData& m : watch.damages) {
    EXPECT_EQ(m.MsgNum1, before);
    EXPECT_EQ(m.MsgNum2, before + m.Broken);
    EXPECT_EQ(m.Money, EarningsOfFloors(m.MsgNum1, m.MsgNum2)) << m.MsgNum1 << "~" << m.MsgNum2;
    before = m.MsgNum2;
  }
  EXPECT_GT(before, 10);  // the strikes crossed into the second band
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), before);
}

TEST_F(WorldEvents, AtLevelSevenEveryDisasterIsAHurricaneOfOneToFourFloors) {
  Start({{"CurLevel", 7}, {"MyParameter1", 1000}});
  DamageWatch watch(/*repair=*/true);
  Seconds(2.9);
  EXPECT_EQ(hud().disastersAnnounced, 0);
  Seconds(0.2);
  EXPECT_EQ(hud().disastersAnnounced, 1);
  Seconds(300 * 24);
  ASSERT_GE(watch.damages.size(), 20u);
  EXPECT_NEAR(watch.times[0], 303.0, 0.1);
  int seen[5] = {};
  for (const MsgData& m : watch.damages) {
    EXPECT_EQ(m.Icon, DisType::A);
    ASSERT_GE(m.Broken, 1);
    ASSERT_LE(m.Broken, 4);
    ++seen[m.Broken];
    EXPECT_EQ(m.MsgNum1, 0);  // repaired each time, so every strike starts from the ground
    EXPECT_EQ(m.Money, 50 * m.Broken);
  }
  for (int k = 1; k <= 4; ++k) EXPECT_GT(seen[k], 0) << k;
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 0);
}

TEST_F(WorldEvents, WithoutRepairsTheCountStopsBelowTheTopFloor) {
  Start({{"CurLevel", 7}});
  DamageWatch watch(/*repair=*/false);
  Seconds(300 * 12);
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 6);
  EXPECT_EQ(dh().BrokenLevel(), 6);
  int total = 0;
  for (const MsgData& m : watch.damages) {
    EXPECT_EQ(m.MsgNum1, total);
    total += m.Broken;
    EXPECT_EQ(m.MsgNum2, total);
    EXPECT_EQ(m.Money, hub().RarningsCount(m.MsgNum2) - hub().RarningsCount(m.MsgNum1));
  }
  EXPECT_EQ(total, 6);
  EXPECT_EQ(game::GameStats::Get().floorsBroken, 6);
  EXPECT_GT(game::GameStats::Get().disasters, static_cast<int>(watch.damages.size()));
}

TEST_F(WorldEvents, DefenceFiftyHalvesAndDefenceHundredStopsEveryStrike) {
  {
    Start({{"CurLevel", 7}, {"Defense", 50}});
    DamageWatch watch(/*repair=*/true);
    Seconds(300 * 16);
    EXPECT_FLOAT_EQ(game::MainManager::Instance().DefenseScale(), 0.5f);
    EXPECT_FALSE(watch.damages.empty());
    for (const MsgData& m : watch.damages) EXPECT_TRUE(m.Broken == 1 || m.Broken == 2) << m.Broken;
  }
  session_.reset();
  {
    testing_support::TempDir other;
    engine::EngineOptions eo;
    eo.persistentDir = other.path();
    eo.seed = 7;
    game::GameOptions o;
    o.settings = {{"CurLevel", false, 30, ""}, {"Defense", false, 100, ""}};
    session_ = std::make_unique<game::GameSession>(std::move(eo), o);
    session_->LoadMainScene();
    Frames(1);
    DamageWatch watch(/*repair=*/true);
    Seconds(300 * 10);
    EXPECT_TRUE(watch.damages.empty());
    EXPECT_GE(game::GameStats::Get().disasters, 9);
    EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 0);
    session_.reset();
  }
}

TEST_F(WorldEvents, GoodBusinessCountsTheIntactFloors) {
  Start({{"CurLevel", 12}, {"BrokenLevel", 3}});
  Seconds(30.1);
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0]->Type, MsgType::MsgB);
  EXPECT_EQ(list()[0]->MsgNum1, 9);
  EXPECT_EQ(list()[0]->Busy, 9);
  EXPECT_EQ(list()[0]->Money, 90);
  const int before = prosperity();
  Seconds(30);
  ASSERT_EQ(list().size(), 2u);
  EXPECT_TRUE(list()[1]->SameContent(*list()[0]));
  EXPECT_EQ(prosperity(), before);  // nothing is paid until the panel collects it

  // Two intact floors are the fewest that bring customers.
  Restart({{"CurLevel", 2}, {"BrokenLevel", 0}});
  const std::size_t had = list().size();
  Seconds(30.1);
  ASSERT_EQ(list().size(), had + 1);
  EXPECT_EQ(list().back()->MsgNum1, 2);
  EXPECT_EQ(list().back()->Money, 20);
}

TEST_F(WorldEvents, ALowBrokenTowerGetsTheReminderAndTheRepairSign) {
  Start({{"CurLevel", 3}, {"BrokenLevel", 2}});
  game::SingleMap* map = hub().GetMapHandle()->GetMap();
  ASSERT_NE(map, nullptr);
  Seconds(31);
  EXPECT_TRUE(list().empty());
  EXPECT_TRUE(game::UIManager::Instance().IsPanelOpen("PanelBrokenTips"));
  EXPECT_TRUE(hud().msgAnim);
  ASSERT_NE(map->fixedPanel(), nullptr);
  EXPECT_TRUE(map->fixedPanel()->activeSelf());
}

TEST_F(WorldEvents, TheOverlayHangsUnderTheMapAndCoversTheTower) {
  Start({{"CurLevel", 5}, {"BrokenLevel", 2}});
  game::SingleMap* map = hub().GetMapHandle()->GetMap();
  ASSERT_NE(map, nullptr);
  engine::GameObject* overlay = dh().Overlay();
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(map->brokenGroup(), nullptr);
  EXPECT_EQ(overlay->transform().parent(), &map->brokenGroup()->transform());
  // The shell stands over the floors' footprint.
  engine::Transform* floors = &map->floorGroup()->transform();
  ASSERT_GT(floors->childCount(), 0);
  engine::Transform* col = floors->GetChild(0)->Find("Col/Facade");
  ASSERT_NE(col, nullptr);
  auto* shell = overlay->transform().Find("Wall")->gameObject().GetComponentInChildren<engine::MeshRenderer>(true);
  ASSERT_NE(shell, nullptr);
  const engine::Vector3 centre = shell->gameObject().transform().position();
  EXPECT_NEAR(centre.x, col->position().x, 0.01);
  EXPECT_NEAR(centre.z, col->position().z, 0.01);
  EXPECT_NEAR(centre.y, game::CommonHandle::SingleFloorHeight, 0.01);  // half of two floors
}

TEST_F(WorldEvents, WorkersStopOnAnAllBrokenTowerAndTheRunRecordsWhen) {
  Start({{"CurLevel", 5}, {"BrokenLevel", 4}, {"PersonA", 1}});
  Seconds(60);
  ASSERT_TRUE(game::GameStats::Get().workersHaltedAt.has_value());
  EXPECT_LT(*game::GameStats::Get().workersHaltedAt, 60.0);
  EXPECT_EQ(game::GameStats::Get().floorsFinished, 0);
}

TEST_F(WorldEvents, WorkersOnAnIntactTowerNeverStop) {
  Start({{"CurLevel", 5}, {"PersonA", 1}});
  Seconds(60);
  EXPECT_FALSE(game::GameStats::Get().workersHaltedAt.has_value());
}

TEST_F(WorldEvents, OnAThreeFloorTowerFloorZeroSeesDeparturesAndFloorOneArrivals) {
  Start({{"CurLevel", 3}});
  engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
  Seconds(25);
  // Steps at 1, 11 and 21 s, each flying for 30 s.
  EXPECT_EQ(FiguresInScene(), 3u);
  EXPECT_EQ(cm().InFlight(), 3u);
  Seconds(20);
  EXPECT_EQ(FiguresInScene(), 3u);
  Seconds(600);
  EXPECT_GT(cm().arrivals(), 0);
  EXPECT_GT(cm().departures(), 0);
  EXPECT_EQ(cm().arrivals() + cm().departures(), 65);
}

TEST_F(WorldEvents, BrokenFloorsUpToTheHighestOnlyLoseCustomers) {
  const struct {
    const char* name;
    int level, broken, departuresAtLeast;
  } rows[] = {
      {"all broken but the top", 10, 9, 50},
      // Floors 0 to 2 are drawn; floor 2 is the highest broken one and loses customers too.
      {"the highest broken floor", 4, 2, 30},
  };
  for (const auto& r : rows) {
    Restart({{"CurLevel", r.level}, {"BrokenLevel", r.broken}});
    const int before = cm().departures();
    Seconds(300);
    EXPECT_EQ(cm().arrivals(), 0) << r.name;
    EXPECT_GT(cm().departures() - before, r.departuresAtLeast) << r.name;
  }
}

TEST_F(WorldEvents, AnArrivingFigureEndsAtItsFloorsDoor) {
  Start({{"CurLevel", 3}});
  engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
  // Follow each figure from its start until it is parked again.
  Seconds(1.05);
  ASSERT_EQ(FiguresInScene(), 1u);
  engine::GameObject* figure = nullptr;
  engine::GameObject* group = session().mono()->m_tranEffectGroup.Get();
  ASSERT_NE(group, nullptr);
  for (engine::Transform* t : group->transform().children()) {
    if (t->gameObject().name().rfind("ClientModel", 0) == 0 && t->gameObject().activeSelf()) figure = &t->gameObject();
  }
  ASSERT_NE(figure, nullptr);
  const engine::Vector3 start = figure->transform().position();
  Seconds(29.9);
  const engine::Vector3 end = figure->transform().position();
  // A few frames into the flight, so positions are near, not at, their starts.
  const bool departure = std::abs(start.x - 3.7f) < 0.3f && std::abs(start.z - 0.2f) < 0.3f;
  if (departure) {
    EXPECT_NEAR(start.y, 0.0f, 0.1f);
    EXPECT_GE(end.y, 20.0f - 0.5f);
    EXPECT_LE(end.z, -40.0f + 0.5f);
  } else {
    EXPECT_NEAR(start.y, game::CommonHandle::SingleFloorHeight, 1e-3);
    EXPECT_GE(start.z, -50.5f);
    EXPECT_LE(start.z, -39.5f);
    EXPECT_NEAR(end.x, 3.7f, 0.1);
    EXPECT_NEAR(end.z, 0.2f, 0.1);
    EXPECT_NEAR(end.y, game::CommonHandle::SingleFloorHeight, 1e-3);
  }
  Seconds(0.2);
  EXPECT_FALSE(figure->activeSelf());  // parked in the pool again
}

}  // namespace
