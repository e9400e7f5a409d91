// Disasters: the weighted draw and its bounds, the strike with defence and the top-floor
// clamp, the damage message, repair, and the handler's overlay and timers in a game.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/CommonHandle.h"
#include "game/economy/DisasterHandle.h"
#include "game/world/SingleFloor.h"
#include "EventsFixture.h"

namespace {

using game::DisasterHandle;
using game::DisType;
using game::MessageType;
using game::MsgType;

// The tower's earnings of n floors in the first band, enough for towers up to 10 floors.
int FirstBandEarnings(int n) { return 50 * n; }

// Each threshold is tested from both sides: 4 and 5, 9 and 10, 19 and 20, 999 and 1000. The total
// climbs by 2, 2, 2 and then 1, so level 10 gives 2 + 2 = 4 and level 1000 gives 6 + 1 = 7.
TEST(DisasterRules, TotalWeightGrowsWithTheKindsTheLevelAllows) {
  const struct { int level, weight; } rows[] = {
      {0, 0}, {4, 0}, {5, 2}, {9, 2}, {10, 4}, {19, 4}, {20, 6}, {999, 6}, {1000, 7}, {5000, 7},
  };
  for (const auto& r : rows) EXPECT_EQ(DisasterHandle::TotleWeight(r.level), r.weight) << "level " << r.level;
}

// The bands are [0, 2) for A, [2, 4) for B, [4, 6) for C and [6, 7) for D, whatever the total
// weight w is. A draw that lands exactly on w therefore falls into the next kind: r = 2 with w = 2
// gives B, although the weight of level 5 covers A alone.
TEST(DisasterRules, TheDrawUsesTheRunningSumsOfAllFourWeights) {
  const struct {
    const char* name;
    float r;
    int w;
    // Empty means no disaster. That happens when w is 0, even though r = 0 lies in the first band,
    // and when r reaches 7, the end of the last band.
    std::optional<DisType> kind;
  } rows[] = {
      {"nothing to draw below level 5", 0.0f, 0, std::nullopt},
      {"bottom of the hurricane band", 0.0f, 2, DisType::A},
      {"just below 2 is still a hurricane", std::nextafter(2.0f, 0.0f), 2, DisType::A},
      {"the end point of W 2 is a thunderstorm", 2.0f, 2, DisType::B},
      {"the end point of W 4 is an earthquake", 4.0f, 4, DisType::C},
      {"inside the thunderstorm band", 3.5f, 4, DisType::B},
      {"the end point of W 6 is a meteorite", 6.0f, 6, DisType::D},
      {"below 7 is a meteorite", 6.5f, 7, DisType::D},
      {"the end point of W 7 is no disaster", 7.0f, 7, std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(DisasterHandle::KindOfDraw(r.r, r.w), r.kind) << r.name;
}

// The pair is (minimum, excluded maximum), so A breaks 1 to 4 floors and C 10 to 19. Neighbours
// such as A and B can share the number 5 without overlapping.
TEST(DisasterRules, EachKindBreaksFromItsMinimumUpToItsMaximumExcluded) {
  EXPECT_EQ(DisasterHandle::BrokenRange(DisType::A), std::make_pair(1, 5));
  EXPECT_EQ(DisasterHandle::BrokenRange(DisType::B), std::make_pair(5, 10));
  EXPECT_EQ(DisasterHandle::BrokenRange(DisType::C), std::make_pair(10, 20));
  EXPECT_EQ(DisasterHandle::BrokenRange(DisType::D), std::make_pair(100, 500));
  // The sound numbers don't follow the order of the kinds (7, 6, 5, 8), so they can't be worked
  // out from the enum value.
  EXPECT_EQ(DisasterHandle::SoundOf(DisType::A), 7);
  EXPECT_EQ(DisasterHandle::SoundOf(DisType::B), 6);
  EXPECT_EQ(DisasterHandle::SoundOf(DisType::C), 5);
  EXPECT_EQ(DisasterHandle::SoundOf(DisType::D), 8);
}

// The drawn number is scaled first, dropping the fraction, and the sum is then clamped to level -
// 1. For level 7 with 5 broken and 4 drawn, 5 + 4 = 9 becomes 6, so just 1 floor is newly broken.
// Half of 3 is 1.5 and counts as 1.
TEST(DisasterRules, AStrikeIsScaledByDefenceAndNeverBreaksTheTopFloor) {
  const struct {
    const char* name;
    int level, before, drawn;
    float scale;
    int broken, after;
  } rows[] = {
      {"a plain strike adds to the count", 12, 0, 3, 1.0f, 3, 3},
      {"level 7, 5 broken, strike 4: clamped to level - 1", 7, 5, 4, 1.0f, 1, 6},
      {"level 7, 6 broken: nothing more can break", 7, 6, 4, 1.0f, 0, 6},
      {"a strike that reaches the top exactly is clamped", 7, 3, 4, 1.0f, 3, 6},
      {"defence 50: 1 breaks nothing", 12, 0, 1, 0.5f, 0, 0},
      {"defence 50: 3 breaks 1", 12, 0, 3, 0.5f, 1, 1},
      {"defence 50: 4 breaks 2", 12, 0, 4, 0.5f, 2, 2},
      {"defence 100: nothing breaks", 12, 2, 19, 0.0f, 0, 2},
  };
  for (const auto& r : rows) {
    // The strike reports the floors really added, not the number drawn, so newCount equals before
    // + broken in every row, clamped ones included.
    const DisasterHandle::Strike s = DisasterHandle::StrikeOf(r.level, r.before, r.drawn, r.scale);
    EXPECT_EQ(s.broken, r.broken) << r.name;
    EXPECT_EQ(s.newCount, r.after) << r.name;
  }
}

TEST(DisasterRules, DefenceFactorsOfTheShopLevelsGiveTheExpectedCounts) {
  // The factor as the map applies it: max(0, 1 - 0.01 D).
  const auto scale = [](int d) { return std::max(0.0f, 1.0f - 0.01f * static_cast<float>(d)); };
  // 4 x 0.5 is exactly 2. As fractions are dropped, a factor even slightly below 0.5 would give 1
  // here.
  EXPECT_EQ(DisasterHandle::StrikeOf(12, 0, 4, scale(50)).broken, 2);
  EXPECT_EQ(DisasterHandle::StrikeOf(12, 0, 3, scale(50)).broken, 1);
  EXPECT_EQ(DisasterHandle::StrikeOf(12, 0, 4, scale(100)).broken, 0);
  // A defence of 150 would make the factor -0.5. The max in the helper holds it at 0, so the
  // strike can't turn into a repair.
  EXPECT_EQ(DisasterHandle::StrikeOf(12, 0, 4, scale(150)).broken, 0);
}

// Money is the earnings at MsgNum2 less the earnings at MsgNum1, here 150 - 0. Busy is the broken
// count with its sign turned, the amount prosperity loses.
TEST(DisasterRules, TheDamageMessageCostsTheEarningsOfTheBrokenFloors) {
  const game::MsgData m =
      DisasterHandle::DamageMessage(DisType::A, DisasterHandle::StrikeOf(12, 0, 3, 1.0f), FirstBandEarnings);
  EXPECT_EQ(m.Type, game::MsgType::MsgA);
  EXPECT_EQ(m.Icon, DisType::A);
  EXPECT_EQ(m.MsgNum1, 0);
  EXPECT_EQ(m.MsgNum2, 3);
  EXPECT_EQ(m.Broken, 3);
  EXPECT_EQ(m.Busy, -3);
  EXPECT_EQ(m.Money, 150);
  EXPECT_EQ(m.num, 0);

  // The message follows the clamped strike: the count goes from 5 to 6, so the cost is 300 - 250 =
  // 50 and not the 200 that four floors would cost.
  const game::MsgData clamped =
      DisasterHandle::DamageMessage(DisType::C, DisasterHandle::StrikeOf(7, 5, 4, 1.0f), FirstBandEarnings);
  EXPECT_EQ(clamped.MsgNum1, 5);
  EXPECT_EQ(clamped.MsgNum2, 6);
  EXPECT_EQ(clamped.Broken, 1);
  EXPECT_EQ(clamped.Money, 50);
}

// On a tower with broken floors the cost is the difference of the tower's earnings, which
// are not linear: 8 broken, 5 more cross from 50 a floor to 60 a floor.
TEST(DisasterRules, TheRepairCostOfABrokenTowerSpansTheEarningsBands) {
  // The rate changes after floor 10 and after floor 50. From 8 to 13, floors 9 and 10 cost 50 each
  // and 11 to 13 cost 60 each, 280 in all. In the last row 49 + 9 is clamped to 51, leaving floor
  // 50 at 60 and floor 51 at 80.
  const struct {
    const char* name;
    int level, before, drawn, money;
  } rows[] = {
      {"8 broken, 5 more: two at 50 and three at 60", 60, 8, 5, 2 * 50 + 3 * 60},
      {"48 broken, 4 more: two at 60 and two at 80", 60, 48, 4, 2 * 60 + 2 * 80},
      {"clamped below the top of a 52-floor tower", 52, 49, 9, 1 * 60 + 1 * 80},
  };
  for (const auto& r : rows) {
    const game::MsgData m = DisasterHandle::DamageMessage(
        DisType::B, DisasterHandle::StrikeOf(r.level, r.before, r.drawn, 1.0f), game::SingleFloor::RarningsCount);
    EXPECT_EQ(m.MsgNum1, r.before) << r.name;
    EXPECT_EQ(m.Money, r.money) << r.name;
  }
}

// Repairing 3 floors when 2 are broken would give -1; the result stops at 0 instead.
TEST(DisasterRules, ARepairLowersTheCountAndStopsAtZero) {
  EXPECT_EQ(DisasterHandle::RepairedCount(5, 3), 2);
  EXPECT_EQ(DisasterHandle::RepairedCount(2, 3), 0);
  EXPECT_EQ(DisasterHandle::RepairedCount(3, 3), 0);
  EXPECT_EQ(DisasterHandle::RepairedCount(0, 3), 0);
}

class DisasterGame : public events_test::EventsFixture {
 protected:
  DisasterHandle& dh() { return *hub().GetDisasterHandle(); }
  // Null when there is no overlay or it has no child called Wall, so tests assert it before they
  // use the result.
  engine::Transform* Wall() {
    engine::GameObject* overlay = dh().Overlay();
    return overlay ? overlay->transform().Find("Wall") : nullptr;
  }
  // The world height of the top of the overlay's shell.
  float OverlayTop() {
    engine::Transform* wall = Wall();
    auto* r = wall->gameObject().GetComponentInChildren<engine::MeshRenderer>(true);
    // The shell's own z axis points up in the world, so the point half a unit along z comes out as
    // a height in y, with the wall's scale applied.
    return r->gameObject().transform().TransformPoint({0, 0, 0.5f}).y;
  }
};

TEST_F(DisasterGame, TheOverlayShowsTheStoredBrokenFloorsAtStart) {
  Start({{"BrokenLevel", 3}});
  ASSERT_NE(dh().Overlay(), nullptr);
  EXPECT_EQ(dh().Overlay()->name().rfind("FloorBroken", 0), 0u);
  ASSERT_NE(Wall(), nullptr);
  EXPECT_EQ(Wall()->localScale().z, 3.0f);
  EXPECT_EQ(Wall()->localScale().x, 1.0f);
  ASSERT_NE(dh().OverlayMaterial(), nullptr);
  // The texture repeats once per broken floor, in step with the z-scale, so its pattern isn't
  // stretched as the wall grows.
  EXPECT_EQ(dh().OverlayMaterial()->mainTextureScale.y, 3.0f);
  // A z-scale of B covers B floor heights from the ground.
  EXPECT_NEAR(OverlayTop(), 3 * game::CommonHandle::SingleFloorHeight, 1e-3);
  EXPECT_EQ(dh().BrokenLevel(), 3);
}

// The overlay exists with nothing broken too; a z-scale of 0 gives it no height.
TEST_F(DisasterGame, AnUndamagedTowerHasAnEmptyOverlay) {
  Start();
  ASSERT_NE(Wall(), nullptr);
  EXPECT_EQ(Wall()->localScale().z, 0.0f);
}

// 5 - 3 leaves 2, then 2 - 3 stops at 0. The stored count and the wall have to agree after each
// message.
TEST_F(DisasterGame, FixedWithADamageMessageRepairsThatManyFloors) {
  Start({{"BrokenLevel", 5}});
  Send(MessageType::Fixed, Damage(2, 3));
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 2);
  EXPECT_EQ(Wall()->localScale().z, 2.0f);
  Send(MessageType::Fixed, Damage(0, 3));
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 0);
  EXPECT_EQ(Wall()->localScale().z, 0.0f);
}

// Each send misses one condition for a repair: the wrong MsgType, no message, a plain MessageBase
// instead of a MsgData, and a proper damage message sent as Good. Any one of them let through
// would lower the 5.
TEST_F(DisasterGame, FixedWithoutADamageMessageChangesNothing) {
  Start({{"BrokenLevel", 5}});
  auto good = Damage(0, 3);
  good->Type = MsgType::MsgB;
  Send(MessageType::Fixed, good);
  Send(MessageType::Fixed, nullptr);
  Send(MessageType::Fixed, std::make_shared<game::MessageBase>(3));
  Send(MessageType::Good, Damage(0, 3));
  EXPECT_EQ(engine().store().GetInt("BrokenLevel"), 5);
}

}  // namespace
