// Where the builder can walk, driven by the keys as a player drives him: the roof's edge
// holds him on the roof, the yard's edge, the trees and the tower's walls on the ground.
#include <gtest/gtest.h>

#include <string>

#include "game/characters/CharacterBase.h"
#include "game/characters/CharacterTypes.h"
#include "game/core/MainManager.h"
#include "support/GameFixture.h"

namespace {

using engine::KeyCode;
using engine::Vector3;

class WalkArea : public testing_support::GameFixture {
 protected:
  void Start(int level) {
    game::GameOptions o;
    o.settings = {{"CurLevel", false, level, ""}};
    StartGame(o);
    Seconds(1.5);  // past the loading cover
  }
  game::CharacterBase& Builder() { return *game::MainManager::Instance().GetPlayer(); }
  void Place(Vector3 p) { Builder().GetTran()->SetPosition(p); }
  // Holds a key as long as a player would, then lets go.
  Vector3 Hold(KeyCode key, double seconds) {
    engine().input().SetKey(key, true);
    Seconds(seconds);
    engine().input().SetKey(key, false);
    Seconds(0.1);
    return Builder().GetPos();
  }
};

struct Case {
  const char* name;
  int level;
  Vector3 from;
  KeyCode key;
  double seconds;
  // Where he must end: the coordinate along the key's axis, give or take a step.
  float stopsAt;
};

bool AlongX(KeyCode k) { return k == KeyCode::A || k == KeyCode::D; }

// On the ground: the yard's edge, a tree's trunk and, once there is a floor, the tower.
TEST_F(WalkArea, OnTheGroundTheEdgeTreesAndTheTowerStopHim) {
  const Case cases[] = {
      {"west edge", 0, {-10, 0, -5}, KeyCode::A, 2.5, -25.0f},
      {"south edge", 0, {-10, 0, -5}, KeyCode::S, 2.5, -18.0f},
      {"north edge", 0, {-10, 0, 15}, KeyCode::W, 2.5, 21.0f},
      {"tree", 0, {-10, 0, -8}, KeyCode::A, 1.5, -16.0f + 0.5f + 0.4f},
      {"tower's south wall", 3, {5, 0, -5}, KeyCode::W, 1.5, -0.95f - 0.4f},
      {"tower's west wall", 3, {-6, 0, 5}, KeyCode::D, 1.5, -1.75f - 0.4f},
      // No floor yet: the ground floor is laid where the tower will stand.
      {"no tower at level 0", 0, {5, 0, -5}, KeyCode::W, 0.8, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.level);
    Place(c.from);
    const Vector3 end = Hold(c.key, c.seconds);
    const float along = AlongX(c.key) ? end.x : end.z;
    const float across = AlongX(c.key) ? end.z - c.from.z : end.x - c.from.x;
    EXPECT_NEAR(along, c.stopsAt, 0.25f);
    EXPECT_NEAR(across, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(end.y, 0.0f);
    session_.reset();
  }
}

// On the roof: held past the edge for 1.5 s he stays at the edge, at the roof's height.
TEST_F(WalkArea, OnTheRoofTheEdgeHoldsHim) {
  const Case cases[] = {
      // The roof's wall reaches x -1.75 to 16.75 and z -0.95 to 12.05; he keeps his feet on it.
      {"north", 3, {}, KeyCode::W, 1.5, 11.65f},
      {"east", 3, {}, KeyCode::D, 1.5, 16.35f},
      {"west", 3, {}, KeyCode::A, 1.5, -1.35f},
      {"south", 3, {}, KeyCode::S, 1.5, -0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.level);
    game::MainManager::Instance().InStairs(&Builder(), true, false, nullptr);
    Seconds(2.5);
    ASSERT_EQ(Builder().IsStairsing, game::CharaState::roofNormal);
    const float roof = 4.3f * static_cast<float>(c.level);
    ASSERT_NEAR(Builder().GetPos().y, roof, 0.01f);
    const Vector3 end = Hold(c.key, c.seconds);
    EXPECT_NEAR(AlongX(c.key) ? end.x : end.z, c.stopsAt, 0.01f);
    EXPECT_NEAR(end.y, roof, 0.01f);
    Seconds(1.0);
    EXPECT_NEAR(Builder().GetPos().y, roof, 0.01f) << "still on the roof a second later";
    session_.reset();
  }
}

// The stair head is part of the roof: walking into it takes him down, as before.
TEST_F(WalkArea, WalkingOntoTheStairHeadTakesHimDown) {
  Start(3);
  game::MainManager::Instance().InStairs(&Builder(), true, false, nullptr);
  Seconds(2.5);
  ASSERT_EQ(Builder().IsStairsing, game::CharaState::roofNormal);
  Place({1.2f, 4.3f * 3, 3.0f});
  engine().input().SetKey(KeyCode::S, true);
  const bool down = [&] {
    for (int i = 0; i < 120; ++i) {
      if (Builder().IsStairsing == game::CharaState::roofReadyStairs) return true;
      Frames(1);
    }
    return false;
  }();
  engine().input().SetKey(KeyCode::S, false);
  ASSERT_TRUE(down) << "he never reached the stairs; he is at z " << Builder().GetPos().z;
  Seconds(2.5);
  EXPECT_NEAR(Builder().GetPos().y, 0.0f, 0.01f);
}

// Along the tower's wall he slides instead of sticking: a diagonal push keeps the other axis.
TEST_F(WalkArea, AWallStopsOneAxisAndHeSlidesAlongIt) {
  Start(3);
  Place({5, 0, -3});
  engine().input().SetKey(KeyCode::W, true);
  engine().input().SetKey(KeyCode::D, true);
  Seconds(1.0);
  engine().input().SetKey(KeyCode::W, false);
  engine().input().SetKey(KeyCode::D, false);
  Seconds(0.1);
  const Vector3 end = Builder().GetPos();
  EXPECT_NEAR(end.z, -1.35f, 0.01f);
  EXPECT_GT(end.x, 9.0f);
}

}  // namespace
