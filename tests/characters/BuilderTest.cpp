// The builder on the real world, steered by a scripted joystick: to the pick-up point, up
// the stairs at levels 1 to 4, the stairs buttons from level 5, the shop zone, the touch
// patterns and the guidance arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/core/MainManager.h"
#include "game/characters/RockerListener.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainMono.h"
#include "game/ui/UIManager.h"
#include "support/DrawnFrames.h"
#include "world/WorldFixture.h"

namespace {

using game::MainManager;

using engine::Vector2;
using engine::Vector3;
using game::CharaState;
using game::CommonHandle;

// The joystick on its own node tree, wired to the hub as the main panel wires it.
struct Joystick {
  // Builds the Hud/Panel/Rocker/OutImg/ClickInImg tree before Init, which is handed the root. The
  // callback captures nothing and looks the hub up at call time, so stick input reaches the
  // builder through PlayerMove.
  explicit Joystick(worldtest::Game& game) : g(game) {
    engine::Scene& scene = g.engine().scene();
    engine::GameObject& root = scene.CreateObject("Hud");
    engine::GameObject& panel = scene.CreateObject("Panel", &root.transform());
    engine::GameObject& rocker = scene.CreateObject("Rocker", &panel.transform());
    engine::GameObject& out = scene.CreateObject("OutImg", &rocker.transform());
    out.transform().SetLocalPosition({200, 300, 0});
    scene.CreateObject("ClickInImg", &out.transform());
    listener = &root.AddComponent<game::RockerListener>();
    listener->Init(&root.transform(), [](float x, float y, float z) { game::MainManager::Instance().PlayerMove({x, y, z}); });
  }
  // Holds the stick toward a world point from the builder's position.
  void Toward(Vector3 target) {
    // Height is left out of the length, so a target above the builder does not shorten the push.
    // The target must lie apart from the builder in x or z, because the length is a divisor below.
    const Vector3 d = target - g.builder().GetPos();
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    // The first call presses at origin and runs a frame, so that the listener sees a press before
    // the drag. Later calls find the pointer down and just redirect it.
    if (!g.pointer->down) {
      g.pointer->down = true;
      g.pointer->pos = origin;
      g.Frames(1);
    }
    // World x maps to screen x and world z to screen y. With d = (3, 4) the length is 5 and the
    // offset (36, 48): 60 units, inside the knob's limit of 100.
    g.pointer->pos = origin + Vector2{d.x / len * 60, d.z / len * 60};
  }
  // Steers toward target until pred holds.
  template <typename Pred>
  bool SteerUntil(Vector3 target, Pred pred, double seconds = 10) {
    // Aims again at each check, since the direction changes as the builder walks. The stick is
    // still held on return, whether pred held or the time ran out; callers that need the builder
    // to stop call Release.
    return g.RunUntil([&] {
      Toward(target);
      return pred();
    }, seconds);
  }
  // Needs its frame: the listener has to see the pointer up before the velocity drops to zero.
  void Release() {
    g.pointer->down = false;
    g.Frames(1);
  }
  // A reference, so the game must be declared before the joystick and outlive it.
  worldtest::Game& g;
  game::RockerListener* listener;
  Vector2 origin{540, 500};
};

TEST(Builder, JoystickDirectionSpeedAndKnobLimit) {
  worldtest::Game g;
  Joystick stick(g);
  game::CharacterBase& b = g.builder();
  g.pointer->down = true;
  g.pointer->pos = {540, 500};
  g.Frames(1);
  g.pointer->pos = {570, 500};
  g.Frames(1);
  // The offset is measured from the press point: 570 - 540 = 30. This short push already gives the
  // full speed of 10, the same as the knob at its limit further down.
  EXPECT_EQ(stick.listener->knobOffset(), (Vector2{30, 0}));
  EXPECT_NEAR(b.Velocity().x, 10.0f, 1e-4f);
  EXPECT_NEAR(b.Velocity().z, 0.0f, 1e-4f);
  EXPECT_EQ(b.Anim()->state(), "Move");
  EXPECT_NEAR(b.GetTran()->localEulerAngles().y, 90.0f, 0.01f);
  // A diagonal drag of about 300 units is cut to 100 with its direction kept, so both parts of the
  // offset come to about 70.7.
  g.pointer->pos = {540 + 212.1f, 500 + 212.1f};
  g.Frames(1);
  EXPECT_NEAR(stick.listener->knobOffset().Length(), 100.0f, 0.01f);
  EXPECT_NEAR(stick.listener->knobOffset().x, stick.listener->knobOffset().y, 0.01f);
  EXPECT_NEAR(b.Velocity().Length(), 10.0f, 1e-3f);
  stick.Release();
  EXPECT_EQ(b.Velocity().Length(), 0.0f);
  EXPECT_EQ(b.Anim()->state(), "Idle");
  EXPECT_EQ(stick.listener->knobOffset(), (Vector2{0, 0}));
}

TEST(Builder, SteeredToThePickUpPointAndUpTheStairsAtLevelsOneToFour) {
  // The two ends of the range in which reaching the stairs starts the climb, each in a fresh game.
  for (const int level : {1, 4}) {
    SCOPED_TRACE(level);
    worldtest::Game g({{"CurLevel", level}});
    Joystick stick(g);
    game::CharacterBase& b = g.builder();
    ASSERT_TRUE(stick.SteerUntil(MainManager::Instance().GetBrickPointPos(), [&] { return b.InGetPointZone(); }));
    stick.Release();
    g.Run(1.4);
    EXPECT_EQ(b.BoxCount(), 13);
    ASSERT_TRUE(stick.SteerUntil(MainManager::Instance().GetFloorStairsPos(), [&] { return b.IsStairsing == CharaState::floor1StairsUp; }));
    stick.Release();
    EXPECT_EQ(b.Anim()->state(), "ClimbUp");
    // Walking input is ignored on the stairs.
    g.pointer->down = true;
    // The press gets a frame of its own, as in Toward; the 60 units of drag that follow would walk
    // the builder at full speed on the ground.
    g.pointer->pos = {540, 500};
    g.Frames(1);
    g.pointer->pos = {600, 500};
    g.Frames(1);
    EXPECT_EQ(b.Velocity().Length(), 0.0f);
    stick.Release();
    // Half a second a floor with a margin at both ends: 0.9 s at level 1, 2.4 s at level 4. The
    // roof is then 4.3 units up per level, 17.2 at level 4.
    g.Run(0.2 + 0.5 * level + 0.2);
    EXPECT_NEAR(b.GetPos().y, 4.3f * static_cast<float>(level), 0.01f);
    EXPECT_FALSE(game::UIManager::Instance().hud().stairsShown);
  }
}

TEST(Builder, FromLevelFiveTheStairsZoneShowsTheButtonsInstead) {
  worldtest::Game g({{"CurLevel", 5}});
  Joystick stick(g);
  game::CharacterBase& b = g.builder();
  const auto& hud = game::UIManager::Instance().hud();
  ASSERT_TRUE(stick.SteerUntil(MainManager::Instance().GetFloorStairsPos(), [&] { return hud.stairsShown; }));
  stick.Release();
  EXPECT_TRUE(hud.superStairs);
  // Time enough for a climb to show, had the zone started one; the builder must still be on the
  // ground.
  g.Run(0.5);
  EXPECT_EQ(b.IsStairsing, CharaState::floor1Normal);
  EXPECT_LT(b.GetPos().y, 0.5f);
  ASSERT_TRUE(stick.SteerUntil(MainManager::Instance().GetBrickPointPos(), [&] { return !hud.stairsShown; }, 3));
}

TEST(Builder, ShopZoneOpensAndClosesTheShop) {
  worldtest::Game g;
  Joystick stick(g);
  auto& ui = game::UIManager::Instance();
  ASSERT_TRUE(stick.SteerUntil(CommonHandle::GetStorePoint, [&] { return ui.IsPanelOpen("PanelShop"); }));
  // The stick was not released after the shop opened, so this steer turns the same drag around
  // without a new press.
  ASSERT_TRUE(stick.SteerUntil(MainManager::Instance().GetBrickPointPos(), [&] { return !ui.IsPanelOpen("PanelShop"); }, 3));
}

TEST(Builder, TwoFingersTurnTheViewAndTheJoystickIsIgnoredUntilOneFingerMoves) {
  worldtest::Game g;
  Joystick stick(g);
  game::CharacterBase& b = g.builder();
  game::PlayerHandle& ph = *g.hub().GetPlayerHandle();
  engine::Transform& rig = g.session().mono()->CamerRota->transform();
  g.pointer->second = true;
  g.pointer->pos = {500, 500};
  g.Frames(1);
  // 25 units across turn the rig by 20 degrees, 0.8 a unit; the 10 units upward leave the yaw
  // alone.
  g.pointer->pos = {525, 510};
  g.Frames(1);
  EXPECT_EQ(ph.pattern(), game::MessageType::InLandscapePattern);
  EXPECT_NEAR(rig.eulerAngles().y, 20.0f, 0.01f);
  // Calls the hub directly, past the joystick, which shows that the hub's side drops the move
  // while the view pattern is on.
  g.hub().PlayerMove({1, 0, 0});
  EXPECT_EQ(b.Velocity().Length(), 0.0f);
  // Lifting the second finger, pressing with one and dragging take a frame each; the pattern is
  // checked after the drag of 35 units.
  g.pointer->second = false;
  g.Frames(1);
  g.pointer->down = true;
  g.Frames(1);
  g.pointer->pos = {560, 510};
  g.Frames(1);
  EXPECT_EQ(ph.pattern(), game::MessageType::InHandlePattern);
  EXPECT_GT(b.Velocity().Length(), 9.9f);
}

TEST(Builder, BuilderOnTheRoofIsLiftedWithTheFloor) {
  worldtest::Game g({{"CurLevel", 1}});
  game::CharacterBase& b = g.builder();
  // Starts the climb without steering; one floor takes about half a second, so the builder is on
  // the roof within the second run below.
  g.hub().InStairs(&b, true, false, nullptr);
  g.Run(1.0);
  ASSERT_EQ(b.IsStairsing, CharaState::roofNormal);
  worldtest::FinishFloor(g);
  // The state changes as soon as the floor is finished, while the lift itself takes time: from 4.3
  // to 8.6, one floor higher.
  EXPECT_EQ(b.IsStairsing, CharaState::floorUpgread);
  g.Run(1.0);
  EXPECT_NEAR(b.GetPos().y, 8.6f, 0.01f);
  EXPECT_EQ(b.IsStairsing, CharaState::roofNormal);
}

TEST(Builder, GuidanceArrowAndPanel) {
  worldtest::Game g({{"CurLevel", 4}});
  game::PlayerHandle& ph = *g.hub().GetPlayerHandle();
  // The arrow is not there at the start; it appears within the first 0.15 s of game time.
  EXPECT_FALSE(ph.arrow());
  g.Run(0.15);
  ASSERT_TRUE(ph.arrow());
  EXPECT_EQ(ph.arrow()->transform().parent(), g.builder().GetTran());
  // Above level 0 it points to the shop.
  const Vector3 toShop = (CommonHandle::GetStorePoint - g.builder().GetPos()).Normalized();
  // A dot product above 0.99 allows an error of about 8 degrees.
  EXPECT_GT(Vector3::Dot(ph.arrow()->transform().forward(), toShop), 0.99f);
  worldtest::FinishFloor(g);
  EXPECT_TRUE(game::UIManager::Instance().IsPanelOpen("PanelGuidance"));
  // The stored 2 is the value with which a later game shows no arrow, as the last test checks.
  EXPECT_EQ(g.engine().store().GetInt("Guidance"), 2);
  g.hub().CloseArrow();
  // The arrow is looked for after a frame, not straight after the call.
  g.Frames(1);
  EXPECT_FALSE(ph.arrow());
}

TEST(Builder, ArrowAtLevelZeroPointsToThePickUpPointThenTheStairs) {
  worldtest::Game g;
  g.engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
  Joystick stick(g);
  game::PlayerHandle& ph = *g.hub().GetPlayerHandle();
  g.Run(0.15);
  ASSERT_TRUE(ph.arrow());
  // Fetches the arrow anew at each call and measures from the arrow's own position, since it
  // travels with the builder.
  auto aimsAt = [&](Vector3 p) {
    Vector3 d = p - ph.arrow()->transform().position();
    return Vector3::Dot(ph.arrow()->transform().forward(), d.Normalized()) > 0.99f;
  };
  EXPECT_TRUE(aimsAt(MainManager::Instance().GetBrickPointPos()));
  game::CharacterBase& b = g.builder();
  // Waits for a first brick rather than for the zone: carrying something is what turns the arrow
  // to the stairs.
  ASSERT_TRUE(stick.SteerUntil(MainManager::Instance().GetBrickPointPos(), [&] { return b.BoxCount() > 0; }));
  stick.Release();
  g.Frames(1);
  EXPECT_TRUE(aimsAt(MainManager::Instance().GetFloorStairsPos()));
}

TEST(Builder, PlayerWhoSawTheGuidanceGetsNoArrow) {
  worldtest::Game g({{"Guidance", 2}});
  // Longer than the 0.15 s after which the other tests find an arrow, so its absence here is not a
  // matter of timing.
  g.Run(0.2);
  EXPECT_FALSE(g.hub().GetPlayerHandle()->arrow());
}

}  // namespace
