// Pools hand out, park and re-use objects; effects live for their lifetime.
#include <gtest/gtest.h>

#include "game/core/MainMono.h"
#include "game/presentation/EffectHandle.h"
#include "game/presentation/PoolHandle.h"
#include "game/presentation/ToolsManager.h"
#include "support/GameFixture.h"

namespace {

using game::PoolType;
using game::ToolsManager;

// Runs the object pools and the timed effects inside a started game. Objects are taken through the
// tools service and then parked, hidden, destroyed or left to run out, and the tests compare the
// pool's own counts with the objects' active flags, parents and addresses. SetUp starts the game
// before each body, and the accessors look up the service and its pool handle on every call
// instead of keeping a pointer.
class PoolTest : public testing_support::GameFixture {
 protected:
  void SetUp() override { StartGame(); }
  ToolsManager& tools() { return ToolsManager::Instance(); }
  game::PoolHandle& pool() { return *tools().GetPoolHandle(); }
};

// The parent tells the two states apart: the effect group while handed out, the pool node while
// parked. Equal pointers prove re-use, and the second position shows that the old place {1, 0, 0}
// does not stick.
TEST_F(PoolTest, AParkedObjectComesBackActiveAtItsNewPlace) {
  engine::GameObject* first = tools().GetObjPool(PoolType::Box, {1, 0, 0}, {});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform().parent(), &session().mono()->m_tranEffectGroup->transform());
  EXPECT_EQ(pool().InSceneCount(PoolType::Box), 1u);
  tools().In2Pool(PoolType::Box, first);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(first->transform().parent(), &session().mono()->m_tranPool->transform());
  engine::GameObject* again = tools().GetObjPool(PoolType::Box, {5, 6, 7}, {0, 90, 0});
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->transform().position(), (engine::Vector3{5, 6, 7}));
}

TEST_F(PoolTest, TheLastParkedIsHandedOutFirstAndParkingTwiceKeepsOneEntry) {
  engine::GameObject* a = tools().GetObjPool(PoolType::Box, {}, {});
  engine::GameObject* b = tools().GetObjPool(PoolType::Box, {}, {});
  ASSERT_NE(a, b);
  tools().In2Pool(PoolType::Box, a);
  tools().In2Pool(PoolType::Box, b);
  tools().In2Pool(PoolType::Box, b);
  // Three parkings leave 2 entries, not 3; a second entry for b would let two callers hold the
  // same object.
  EXPECT_EQ(pool().FreeCount(PoolType::Box), 2u);
  EXPECT_EQ(tools().GetObjPool(PoolType::Box, {}, {}), b);
  EXPECT_EQ(tools().GetObjPool(PoolType::Box, {}, {}), a);
  tools().In2Pool(PoolType::Box, nullptr);
}

TEST_F(PoolTest, TheCallbackSeesTheObjectBeforeTheCallReturns) {
  engine::GameObject* seen = nullptr;
  engine::GameObject* got =
      tools().GetObjPool(PoolType::ClientModel, {}, {}, nullptr, [&](engine::GameObject& g) { seen = &g; });
  EXPECT_EQ(seen, got);
}

TEST_F(PoolTest, HideAllPoolHidesWithoutParking) {
  engine::GameObject* a = tools().GetObjPool(PoolType::FlyMoney, {}, {});
  tools().HideAllPool(PoolType::FlyMoney);
  EXPECT_FALSE(a->activeSelf());
  // Hidden is not parked: the object keeps its in-scene entry and no free one appears.
  EXPECT_EQ(pool().InSceneCount(PoolType::FlyMoney), 1u);
  EXPECT_EQ(pool().FreeCount(PoolType::FlyMoney), 0u);
}

TEST_F(PoolTest, RemoveAtAllDestroysEverythingTracked) {
  engine::GameObjectRef a(tools().GetObjPool(PoolType::Box, {}, {}));
  engine::GameObjectRef b(tools().GetObjPool(PoolType::Box, {}, {}));
  // With b parked and a still out, the removal has to reach both sides.
  tools().In2Pool(PoolType::Box, b.Get());
  pool().RemoveAtAll();
  // The references are read only after a frame, so destruction need not be immediate.
  Frames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(pool().TrackedCount(), 0u);
}

TEST_F(PoolTest, EffectsGoAwayAfterTheirLifetime) {
  engine::GameObjectRef oneOff(tools().ShowEffect("Sparkle", {}, {}, 2.0f));
  engine::GameObjectRef forever(tools().ShowEffect("Sparkle", {}, {}, 0.0f));
  engine::GameObjectRef pooled(tools().ShowEffectPool("Sparkle", {}, {}, 2.0f));
  ASSERT_TRUE(oneOff && forever && pooled);
  // 1.9 s falls just short of the 2 s lifetime, and the further 0.2 s makes 2.1 s. A lifetime of 0
  // sets no end.
  Seconds(1.9);
  EXPECT_TRUE(oneOff);
  EXPECT_TRUE(pooled->activeSelf());
  Seconds(0.2);
  EXPECT_FALSE(oneOff);
  EXPECT_TRUE(forever);
  ASSERT_TRUE(pooled);
  // The pooled effect is switched off and kept as a free entry, while the one-off is destroyed.
  EXPECT_FALSE(pooled->activeSelf());
  EXPECT_EQ(tools().GetEffectHandle()->FreeCount("Sparkle"), 1u);
  EXPECT_EQ(tools().ShowEffectPool("Sparkle", {1, 1, 1}, {}, 0.0f), pooled.Get());
}

TEST_F(PoolTest, AMissingEffectStillCallsBackWithNone) {
  bool called = false;
  // This callback takes a pointer, not a reference, because there may be no object to pass.
  engine::GameObject* none = tools().ShowEffect("Nope", {}, {}, 1.0f, nullptr, [&](engine::GameObject* g) {
    called = true;
    EXPECT_EQ(g, nullptr);
  });
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(called);
}

}  // namespace
