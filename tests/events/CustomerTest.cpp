// Customers: the step interval by level, which floors draw arrivals and departures, the
// flights and the pool they come from and go back to.
#include <gtest/gtest.h>

#include <memory>

#include "game/core/MainMono.h"
#include "game/presentation/ClientModel.h"
#include "game/presentation/PoolHandle.h"
#include "game/presentation/ToolsManager.h"
#include "EventsFixture.h"
#include "support/DrawnFrames.h"

namespace {

using game::ClientModel;

TEST(CustomerRules, TheStepComesEvery30OverTheLevelSecondsButNotFasterThan2) {
  const struct { int level; float seconds; } rows[] = {
      {0, 30}, {1, 30}, {2, 15}, {3, 10}, {7, 4}, {10, 3}, {14, 2}, {15, 2}, {500, 2},
  };
  for (const auto& r : rows) EXPECT_EQ(ClientModel::StepInterval(r.level), r.seconds) << "level " << r.level;
}

class Customers : public events_test::EventsFixture {
 protected:
  ClientModel& cm() { return *hub().GetClientModel(); }
  std::size_t InScene() {
    return game::ToolsManager::Instance().GetPoolHandle()->InSceneCount(game::PoolType::ClientModel);
  }
};

TEST_F(Customers, ALowTowerHasNoCustomers) {
  Start();
  Seconds(125);
  EXPECT_EQ(cm().arrivals() + cm().departures(), 0);
  EXPECT_EQ(InScene(), 0u);
}

// Unseen flights (nothing drawn) skip the motion but make the same draws: a run with frames
// drawn and one without end in the same game, down to the next random number.
TEST_F(Customers, UnseenFlightsMakeTheSameDrawsAndStayWhereTheyBegan) {
  struct Outcome {
    int arrivals, departures;
    float next;
    std::size_t inScene;
  };
  auto run = [&](bool drawn) {
    testing_support::TempDir dir;
    engine::EngineOptions eo;
    eo.persistentDir = dir.path();
    eo.seed = 11;
    game::GameOptions go;
    go.settings = {{"CurLevel", false, 12, ""}, {"BrokenLevel", false, 4, ""}};
    game::GameSession s(std::move(eo), go);
    if (drawn) s.engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
    s.LoadMainScene();
    s.RunSeconds(95);
    return Outcome{cm().arrivals(), cm().departures(), s.engine().random().Range(0.0f, 1.0f), InScene()};
  };
  const Outcome seen = run(true);
  const Outcome unseen = run(false);
  EXPECT_GT(seen.arrivals, 0);
  EXPECT_GT(seen.departures, 0);
  EXPECT_EQ(unseen.arrivals, seen.arrivals);
  EXPECT_EQ(unseen.departures, seen.departures);
  EXPECT_EQ(unseen.next, seen.next);
  // Figures are parked by a later step once their 30 s are over: never more than one step late.
  EXPECT_GE(unseen.inScene, seen.inScene);
  EXPECT_LE(unseen.inScene, seen.inScene + 1);
}

TEST_F(Customers, AnUnseenFigureWaitsAtItsStartAndIsParkedAfterItsFlight) {
  Start({{"CurLevel", 3}});
  Seconds(1.05);
  ASSERT_EQ(InScene(), 1u);
  engine::GameObject* figure = nullptr;
  engine::GameObject* group = session().mono()->m_tranEffectGroup.Get();
  ASSERT_NE(group, nullptr);
  for (engine::Transform* t : group->transform().children()) {
    if (t->gameObject().name().rfind("ClientModel", 0) == 0 && t->gameObject().activeSelf()) figure = &t->gameObject();
  }
  ASSERT_NE(figure, nullptr);
  const engine::Vector3 start = figure->transform().position();
  Seconds(25);
  EXPECT_EQ(figure->transform().position(), start);
  EXPECT_EQ(InScene(), 3u);  // the steps at 11 and 21 s brought two more
  // Steps at 31 and 41 s: five flights made, the ones over by then parked (a step late at
  // most), and the pool hands the parked figures out again.
  Seconds(16);
  EXPECT_EQ(cm().arrivals() + cm().departures(), 5);
  EXPECT_GE(InScene(), 3u);
  EXPECT_LE(InScene(), 4u);
}

// A figure back from an unseen flight that sets out again in the same step is placed anew
// instead of going through the pool: it must end exactly as the round trip leaves it, also
// when it no longer hangs where the pool put it.
TEST_F(Customers, HandingAFigureOutAgainEndsAsParkingAndTakingItDoes) {
  Start({{"CurLevel", 1}});
  Seconds(1);
  game::PoolHandle& pool = *game::ToolsManager::Instance().GetPoolHandle();
  engine::GameObject* group = session().mono()->m_tranEffectGroup.Get();
  ASSERT_NE(group, nullptr);
  const engine::Vector3 start{-7.3f, 12.25f, -44.1f}, to{3.7f, 38.5f, 0.2f}, turn{0, 180, 0};
  const struct {
    const char* name;
    bool moved;  // hung elsewhere before it sets out again
  } rows[] = {{"where the pool put it", false}, {"moved elsewhere", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    engine::GameObject* a = pool.GetObjPool(game::PoolType::ClientModel, start, {0, 0, 0});
    engine::GameObject* b = pool.GetObjPool(game::PoolType::ClientModel, start, {0, 0, 0});
    ASSERT_TRUE(a && b && a != b);
    if (row.moved) {
      a->transform().SetParent(nullptr, true);
      b->transform().SetParent(nullptr, true);
    }
    const std::size_t inScene = pool.InSceneCount(game::PoolType::ClientModel);
    const std::size_t free = pool.FreeCount(game::PoolType::ClientModel);
    pool.In2Pool(game::PoolType::ClientModel, a);
    ASSERT_EQ(pool.GetObjPool(game::PoolType::ClientModel, to, turn), a);
    ASSERT_EQ(pool.HandOutAgain(game::PoolType::ClientModel, *b, to, turn), b);
    for (engine::GameObject* g : {a, b}) {
      EXPECT_TRUE(g->activeSelf());
      EXPECT_EQ(g->transform().parent(), &group->transform());
    }
    EXPECT_EQ(b->transform().position(), a->transform().position());
    EXPECT_EQ(b->transform().localPosition(), a->transform().localPosition());
    EXPECT_EQ(b->transform().localRotation(), a->transform().localRotation());
    EXPECT_EQ(b->transform().localScale(), a->transform().localScale());
    EXPECT_EQ(pool.InSceneCount(game::PoolType::ClientModel), inScene);
    EXPECT_EQ(pool.FreeCount(game::PoolType::ClientModel), free);
    pool.In2Pool(game::PoolType::ClientModel, a);
    pool.In2Pool(game::PoolType::ClientModel, b);
  }
}

}  // namespace
