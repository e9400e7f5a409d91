// The staircase on the real world: climb timing and end points, super speed, the stair-speed
// upgrade, the climb that goes on when the tower grows, re-routing the builder, level 0.
#include <gtest/gtest.h>

#include "game/characters/CharacterAI.h"
#include "game/core/CommonHandle.h"
#include "world/WorldFixture.h"

namespace {

using game::CharaState;
using game::MessageType;

// Records the two stairs messages in order of arrival and lets the other kinds pass, so a test can
// compare the whole log. Both kinds must come without a payload.
struct StairsMessages {
  explicit StairsMessages(game::MainManager& hub) {
    hub.RegisterGameMessage(engine::CallbackKey::Tagged(this, "stairs"), [this](MessageType t, game::MessagePtr m) {
      if (t == MessageType::InStairs || t == MessageType::OutStairs) {
        log.push_back(t);
        EXPECT_EQ(m, nullptr);
      }
    });
  }
  std::vector<MessageType> log;
};

// Compares axis by axis with a small tolerance, since positions at the end of a timed move are not
// bit-exact. A failure shows which axis is off.
void ExpectNear(engine::Vector3 a, engine::Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST(Stairs, ClimbTakesTheStepsAndTheFloorsAndEndsOnTheRoof) {
  struct Case {
    const char* name;
    int level;
    int stairsSpeed;
    bool superSpeed;
    double seconds;
  };
  // A climb is 0.1 s to the stairs, the time per floor x level, and 0.1 s onto the roof. Level 4
  // takes 0.1 + 2.0 + 0.1 = 2.2 s. Super speed cuts a floor to 0.02 s, and stair speed 25 gives
  // 0.5 / 1.25 = 0.4 s.
  const Case cases[] = {
      {"level 4", 4, 0, false, 0.1 + 4 * 0.5 + 0.1},
      {"level 4 super speed", 4, 0, true, 0.1 + 4 * 0.02 + 0.1},
      {"level 2 stair speed 25", 2, 25, false, 0.1 + 2 * 0.4 + 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    worldtest::Game g({{"CurLevel", c.level}, {"StairsSpeed", c.stairsSpeed}});
    StairsMessages messages(g.hub());
    game::CharacterBase& b = g.builder();
    int completes = 0;
    g.hub().InStairs(&b, true, c.superSpeed, [&] {
      ++completes;
      // The completion comes before the builder's OutStairs.
      EXPECT_EQ(messages.log, (std::vector<MessageType>{MessageType::InStairs}));
    });
    EXPECT_EQ(b.IsStairsing, CharaState::floor1StairsUp);
    EXPECT_EQ(b.Anim()->state(), "ClimbUp");
    // The completion is due when the last floor ends, 0.1 s before the full time, so the checks
    // stand 0.05 s on either side. For level 4 that is 2.05 s and 2.15 s around 2.1 s.
    g.Run(c.seconds - 0.1 - 0.05);
    EXPECT_EQ(completes, 0);
    // The builder is still in the staircase's column, at x = 1.2; the step across to x = 3.5 comes
    // last.
    EXPECT_NEAR(b.GetPos().x, 1.2f, 1e-3f);
    g.Run(0.1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(messages.log, (std::vector<MessageType>{MessageType::InStairs, MessageType::OutStairs}));
    // Covers the 0.05 s left of the step onto the roof, plus a margin.
    g.Run(0.15);
    ExpectNear(b.GetPos(), {3.5f, 4.3f * static_cast<float>(c.level), 0});
    EXPECT_EQ(b.Anim()->state(), "Idle");
    // Stepping onto the roof leaves the landing's zone.
    EXPECT_EQ(b.IsStairsing, CharaState::roofNormal);
  }
}

TEST(Stairs, ClimbGoesOnWhenTheTowerGrows) {
  worldtest::Game g({{"CurLevel", 4}});
  StairsMessages messages(g.hub());
  game::CharacterBase& b = g.builder();
  int completes = 0;
  g.hub().InStairs(&b, true, false, [&] { ++completes; });
  // After 0.1 s to the stairs and 0.5 s for one floor, the builder has about three of its four
  // floors to go when the tower grows.
  g.Run(0.6);
  worldtest::FinishFloor(g);  // level 5 while the builder is on its way to 4
  ASSERT_EQ(g.hub().GetLevel(), 5);
  g.Run(2.2 - 0.95 - 0.02);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(b.IsStairsing, CharaState::StairsUpFinish);
  // OutStairs is sent as the extra climb begins; the builder rides one more floor.
  EXPECT_EQ(messages.log, (std::vector<MessageType>{MessageType::InStairs, MessageType::OutStairs}));
  EXPECT_LT(b.GetPos().y, 4.3f * 5);
  // One more floor at 0.5 s, 0.1 s onto the roof and a margin. The completion waits for the new
  // roof and comes once, not once per ride.
  g.Run(0.5 + 0.1 + 0.05);
  EXPECT_EQ(completes, 1);
  ExpectNear(b.GetPos(), {3.5f, 4.3f * 5, 0});
}

TEST(Stairs, RequestAtLevelZeroDoesNothing) {
  worldtest::Game g;
  StairsMessages messages(g.hub());
  game::CharacterBase& b = g.builder();
  const engine::Vector3 before = b.GetPos();
  bool completed = false;
  // With no finished floor there is nothing to climb, and the request is dropped without calling
  // its completion. A caller must not wait for it at level 0.
  g.hub().InStairs(&b, true, false, [&] { completed = true; });
  g.hub().InStairs(nullptr, true, false, [&] { completed = true; });
  g.Run(1.0);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(messages.log.empty());
  EXPECT_EQ(b.IsStairsing, CharaState::floor1Normal);
  ExpectNear(b.GetPos(), before);
}

TEST(Stairs, BuilderGoingDownDuringAClimbTurnsAtOnce) {
  worldtest::Game g({{"CurLevel", 4}});
  StairsMessages messages(g.hub());
  game::CharacterBase& b = g.builder();
  int ups = 0, downs = 0;
  g.hub().InStairs(&b, true, false, [&] { ++ups; });
  // 0.1 s to the stairs and two floors of 0.5 s bring the builder about halfway up.
  g.Run(1.1);
  const float height = b.GetPos().y;
  ASSERT_GT(height, 1.0f);
  g.hub().InStairs(&b, false, false, [&] { ++downs; });
  // The turn sends a second InStairs with no OutStairs between, so listeners must not expect the
  // two messages in strict pairs.
  EXPECT_EQ(messages.log, (std::vector<MessageType>{MessageType::InStairs, MessageType::InStairs}));
  EXPECT_EQ(b.IsStairsing, CharaState::roofReadyStairs);
  EXPECT_EQ(b.Anim()->state(), "ClimbDown");
  g.Run(0.3);
  EXPECT_LT(b.GetPos().y, height);
  // The turned ride takes the full height's time, t x level = 2 s.
  g.Run(2.0 - 0.3 - 0.05);
  EXPECT_EQ(downs, 0);
  g.Run(0.1);
  EXPECT_EQ(downs, 1);
  // The climb that was cut short never reports completion; only the ride that replaced it does.
  EXPECT_EQ(ups, 0);
  ExpectNear(b.GetPos(), game::CommonHandle::v3Stairs);
  EXPECT_EQ(messages.log.back(), MessageType::OutStairs);
}

TEST(Stairs, WorkersClimbWithoutStairsMessages) {
  // The worker needs a finished floor to climb to, hence level 1.
  worldtest::Game g({{"CurLevel", 1}, {"PersonA", 1}});
  StairsMessages messages(g.hub());
  bool climbed = false, descended = false;
  // The states are sampled before every frame and kept with |=, because the worker is never in
  // both at once.
  g.RunUntil([&] {
    const auto s = g.ai().GetAI("PersonA")->IsStairsing;
    climbed |= s == CharaState::floor1StairsUp;
    descended |= s == CharaState::roofReadyStairs;
    return climbed && descended;
  }, 30);
  EXPECT_TRUE(climbed);
  EXPECT_TRUE(descended);
  EXPECT_TRUE(messages.log.empty());
}

}  // namespace
