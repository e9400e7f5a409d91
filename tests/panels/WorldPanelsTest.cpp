// The panels on the real world, steered through the HUD's own joystick: the shop opens in
// the shop zone and closes outside it, a hire creates the worker, and the stairs button
// climbs the builder to the roof.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRaycast.h"
#include "game/core/MainManager.h"
#include "game/characters/CharacterBase.h"
#include "game/core/CommonHandle.h"
#include "game/economy/DataManager.h"
#include "game/ui/UIManager.h"
#include "world/WorldFixture.h"

namespace {

using game::MainManager;

using engine::Vector2;
using engine::Vector3;
using game::CommonHandle;

// Plays the panels in the full game world through one simulated pointer, which serves both as the
// thumb on the HUD joystick and as the finger on buttons. SteerUntil presses at origin and drags
// toward a target, re-aiming until its condition holds, and leaves the pointer down so that a
// second call continues the same drag. Release must therefore come before Click, which needs a
// fresh press. The tests then check panels, gold, workers and the builder's height.
struct World {
  explicit World(std::vector<std::pair<std::string, int>> stored = {}) : g(std::move(stored)) { g.Run(1.3); }

  game::UIManager& ui() { return game::UIManager::Instance(); }
  // Holds the HUD's joystick toward a world point until pred holds.
  template <typename Pred>
  bool SteerUntil(Vector3 target, Pred pred, double seconds = 10) {
    return g.RunUntil([&] {
      const Vector3 d = target - g.builder().GetPos();
      const float len = std::sqrt(d.x * d.x + d.z * d.z);
      // The press gets a frame of its own at origin, so the drag that follows starts from there.
      if (!g.pointer->down) {
        g.pointer->down = true;
        g.pointer->pos = origin;
        g.Frames(1);
      }
      // Only the direction counts: the pull is 60 long at any distance, and world x and z become
      // screen x and y. A target 3 and 4 away gives (36, 48). Exactly on the target the pointer
      // stays put, which avoids dividing by zero.
      if (len > 0) g.pointer->pos = origin + Vector2{d.x / len * 60, d.z / len * 60};
      return pred();
    }, seconds);
  }
  void Release() {
    g.pointer->down = false;
    g.Frames(1);
  }
  bool Click(const std::string& panel, const std::string& path) {
    const game::BasePanel* p = ui().GetPanelNamed(panel);
    engine::Transform* t = p && p->gameObject() ? p->gameObject()->transform().Find(path) : nullptr;
    Vector2 at;
    // Fails without pressing anything when the panel, the path or a screen position for the widget
    // cannot be found.
    if (!t || !engine::UiScreenCenter(g.engine().scene(), engine::RectTransform::ScreenSize(), t->gameObject(), at)) {
      return false;
    }
    g.pointer->pos = at;
    g.pointer->down = true;
    g.Frames(1);
    g.pointer->down = false;
    g.Frames(1);
    return true;
  }

  worldtest::Game g;
  Vector2 origin{540, 500};
};

TEST(WorldPanels, TheShopOpensInItsZoneAndClosesOutsideIt) {
  World w;
  ASSERT_TRUE(w.SteerUntil(CommonHandle::GetStorePoint, [&] { return w.ui().IsPanelShown("PanelShop"); }));
  // The joystick keeps working under the open shop.
  ASSERT_TRUE(w.SteerUntil(MainManager::Instance().GetBrickPointPos(), [&] { return !w.ui().IsPanelOpen("PanelShop"); }, 5));
  w.Release();
}

TEST(WorldPanels, HiringInTheShopPutsTheWorkerIntoTheWorld) {
  World w({{"MyMoney", 500}});
  const std::size_t before = w.g.ai().Count();
  w.ui().OpenPanel("PanelShop");
  // The first tap takes the new player's hint away; the second one hires.
  ASSERT_TRUE(w.Click("PanelShop", "Panel/Guidance"));
  ASSERT_TRUE(w.Click("PanelShop", "Panel/Recruit/BtnPersonA"));
  EXPECT_EQ(game::DataManager::Instance().GetGold(), 0);
  EXPECT_EQ(w.g.ai().Count(), before + 1);
  EXPECT_NE(w.g.ai().GetAI("PersonA"), nullptr);
}

TEST(WorldPanels, TheStairsButtonClimbsFromTheGroundAndHidesBothButtonsAtTheEnd) {
  World w({{"CurLevel", 5}});
  const auto& hud = w.ui().hud();
  ASSERT_TRUE(w.SteerUntil(MainManager::Instance().GetFloorStairsPos(), [&] { return hud.stairsShown; }));
  w.Release();
  ASSERT_TRUE(w.Click("PanelMain", "Panel/btnStairs"));
  const int level = game::MainManager::Instance().GetLevel();
  // A second in, the walk offers the fast ride instead.
  w.g.Run(1.1);
  const game::BasePanel* main = w.ui().GetPanelNamed("PanelMain");
  ASSERT_NE(main, nullptr);
  engine::Transform* stairs = main->gameObject()->transform().Find("Panel/btnStairs");
  engine::Transform* super = main->gameObject()->transform().Find("Panel/btnSuperStairs");
  EXPECT_FALSE(stairs->gameObject().activeSelf());
  EXPECT_TRUE(super->gameObject().activeSelf());
  // The roof is 4.3 up per level, less 0.1 of tolerance; at level 5 the builder has to pass 21.4.
  ASSERT_TRUE(w.g.RunUntil([&] { return w.g.builder().GetPos().y > 4.3f * static_cast<float>(level) - 0.1f; }, 10));
  w.g.Run(0.5);
  EXPECT_FALSE(stairs->gameObject().activeSelf());
  EXPECT_FALSE(super->gameObject().activeSelf());
}

}  // namespace
