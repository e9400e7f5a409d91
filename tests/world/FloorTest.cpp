// The construction floor on the real world: slots, walls at the 70th brick, the floor
// finished by the 146th, the rise, earnings, the ten-floor reward and the next free slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/MainManager.h"
#include "game/core/CommonHandle.h"
#include "game/core/GameStats.h"
#include "game/economy/DataManager.h"
#include "game/presentation/ToolsManager.h"
#include "game/world/SingleFloor.h"
#include "game/presentation/AudioHandle.h"
#include "game/presentation/EffectHandle.h"
#include "support/DrawnFrames.h"
#include "support/TempDir.h"
#include "world/WorldFixture.h"

namespace {

using game::MainManager;

using game::CommonHandle;
using game::SingleFloor;

void Lay(worldtest::Game& g, int n) { worldtest::LayBricks(g, n); }

// Keeps the messages in the order they arrive. The callback holds this object's address, so a log
// must stay in place while messages can still be sent.
struct MessageLog {
  explicit MessageLog(game::MainManager& hub) {
    hub.RegisterGameMessage(engine::CallbackKey::Tagged(this, "log"), [this](game::MessageType t, game::MessagePtr m) {
      types.push_back(t);
      // A message without a payload is noted as -1, so both lists keep the same length and an
      // index means the same message in each.
      nums.push_back(m ? m->num : -1);
    });
  }
  std::vector<game::MessageType> types;
  std::vector<int> nums;
};

TEST(Floor, SeventiethBrickShowsTheWallsAndTheLastFinishesTheFloor) {
  worldtest::Game g;
  SingleFloor& f = g.floor();
  ASSERT_EQ(f.bricks().size(), 146u);
  MessageLog log(g.hub());
  engine::LogCapture capture;
  const int prosperity = game::DataManager::Instance().GetParameter1();

  Lay(g, 69);
  g.Run(0.4);
  EXPECT_EQ(f.FinishedBricks(), 69);
  EXPECT_FALSE(f.WallsShown());
  Lay(g, 1);
  g.Run(0.4);
  EXPECT_EQ(f.FinishedBricks(), 70);
  EXPECT_TRUE(f.WallsShown());
  EXPECT_FALSE(f.floorObject()->transform().Find("GroundLine")->gameObject().activeSelf());

  Lay(g, 75);
  g.Run(0.4);
  EXPECT_EQ(f.FinishedBricks(), 145);
  EXPECT_EQ(g.hub().GetLevel(), 0);
  Lay(g, 1);
  g.Run(0.4);
  EXPECT_EQ(g.hub().GetLevel(), 1);
  EXPECT_EQ(g.engine().store().GetInt("CurLevel"), 1);
  EXPECT_EQ(f.FinishedBricks(), 0);
  EXPECT_FALSE(f.WallsShown());
  for (const game::BrickData& d : f.bricks()) {
    EXPECT_TRUE(d.col->enabled());
    EXPECT_FALSE(d.brick->activeSelf());
  }
  EXPECT_EQ(log.types, (std::vector<game::MessageType>{game::MessageType::Upgread}));
  EXPECT_EQ(log.nums, (std::vector<int>{1}));
  EXPECT_EQ(game::DataManager::Instance().GetParameter1(), prosperity + 51);
  EXPECT_EQ(capture.Count("上传数据"), 1);
  EXPECT_EQ(game::GameStats::Get().floorsFinished, 1);
  EXPECT_EQ(game::GameStats::Get().bricksLaid, 146);

  // The floor rises 4.3 in 1.1 s and then tells the workers where the roof landing is.
  g.Run(0.5);
  const float mid = f.floorObject()->transform().position().y;
  EXPECT_GT(mid, 0.5f);
  EXPECT_LT(mid, 4.0f);
  g.Run(0.8);
  EXPECT_FLOAT_EQ(f.floorObject()->transform().position().y, 4.3f);
  EXPECT_NEAR(MainManager::Instance().GetFloorRoofPos().y, 4.3f, 1e-4f);
  EXPECT_TRUE(f.floorObject()->transform().Find("StairsPoint")->gameObject().activeSelf());
  EXPECT_TRUE(f.floorObject()->transform().Find("Wall")->gameObject().activeSelf());
}

// A finished floor adds its own earnings (the band of the floor it becomes) plus one.
TEST(Floor, AFinishedFloorAddsTheProsperityOfTheBandItLandsIn) {
  // The band is that of the level reached: from 9 it is floor 10 at 50 + 1, from 10 floor 11 at 60
  // + 1, from 50 floor 51 at 80 + 1.
  const struct { int from, added; } rows[] = {{9, 51}, {10, 61}, {50, 81}};
  for (const auto& r : rows) {
    worldtest::Game g({{"CurLevel", r.from}});
    const int prosperity = game::DataManager::Instance().GetParameter1();
    worldtest::FinishFloor(g);
    EXPECT_EQ(g.hub().GetLevel(), r.from + 1);
    EXPECT_EQ(game::DataManager::Instance().GetParameter1(), prosperity + r.added) << "from " << r.from;
  }
}

TEST(Floor, GroundClaimedButNotArrivedGivesNoSlotUntilTheSeventiethLands) {
  worldtest::Game g;
  Lay(g, 68);
  g.Run(0.4);
  Lay(g, 2);  // all 70 ground slots are taken now, two bricks still flying
  EXPECT_EQ(g.floor().FinishedBricks(), 68);
  // Wall slots are still empty, but they are not handed out until the walls stand, and that takes
  // 70 landed bricks, not 70 claimed ones.
  EXPECT_EQ(g.hub().GetEmptyBrick(), nullptr);
  g.Run(0.4);
  const game::BrickData* next = g.hub().GetEmptyBrick();
  ASSERT_TRUE(next);
  // Slots are kept in building order, so index 70 is the first one after the ground.
  EXPECT_EQ(next, &g.floor().bricks()[70]);
  EXPECT_EQ(next->tran->transform().parent()->gameObject().name(), "Wall1");
}

TEST(Floor, UnknownSlotIsLoggedAndNotLaid) {
  worldtest::Game g;
  engine::LogCapture capture;
  engine::GameObject& stray = g.engine().scene().CreateObject("Stray");
  engine::GameObject* box = game::ToolsManager::Instance().GetObjPool(game::PoolType::Box, {0, 0, 0}, {});
  // The target is a plain scene object that matches none of the floor's slots. The brick must be
  // refused with a log line and must not raise the count.
  g.hub().TriBrick(box, &stray);
  g.Run(0.5);
  EXPECT_TRUE(capture.Contains("未找到对应砖头:Stray"));
  EXPECT_EQ(g.floor().FinishedBricks(), 0);
}

TEST(Floor, EarningsEveryFiveSecondsWithTheUpgradeActingTwice) {
  struct Case {
    const char* name;
    int level, earningsLevel, perPayment;
  };
  // Each upgrade level adds one percent, and the factor is applied twice: 500 * 1.1 * 1.1 = 605,
  // and 560 * 1.02 * 1.02 = 582.62, which is cut down to whole gold.
  const Case cases[] = {
      {"level 0 earns nothing", 0, 0, 0},
      {"level 10 without upgrade", 10, 0, 500},
      {"level 10 with earnings 10", 10, 10, 605},
      {"level 11 with earnings 2: 582.62 pays 582, never 583", 11, 2, 582},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    worldtest::Game g({{"CurLevel", c.level}, {"Earnings", c.earningsLevel}});
    const int afterFirst = game::DataManager::Instance().GetGold();
    EXPECT_EQ(afterFirst, 500 + c.perPayment);  // paid once when the floor is built
    // 4.9 s is just short of the second payment and 5.1 s just past it; after 10.1 s the third has
    // been paid as well.
    g.Run(4.9);
    EXPECT_EQ(game::DataManager::Instance().GetGold(), afterFirst);
    g.Run(0.2);
    EXPECT_EQ(game::DataManager::Instance().GetGold(), afterFirst + c.perPayment);
    g.Run(5.0);
    EXPECT_EQ(game::DataManager::Instance().GetGold(), afterFirst + 2 * c.perPayment);
  }
}

// The next payment is scheduled from inside the scheduler's pass, which counts that frame
// already: payments come 299 frames apart at 60 frames a second.
TEST(Floor, EarningsCome299FramesApart) {
  worldtest::Game g({{"CurLevel", 10}});
  std::vector<int> paidAt;
  int last = game::DataManager::Instance().GetGold();
  for (int f = 0; f < 1000; ++f) {
    // One frame at a time, so f is the frame in which the gold changed. Level 10 pays 500, so each
    // payment shows as a change.
    g.Frames(1);
    const int now = game::DataManager::Instance().GetGold();
    if (now != last) paidAt.push_back(f);
    last = now;
  }
  ASSERT_GE(paidAt.size(), 3u);
  // Gaps are compared instead of absolute frames, which keeps the start-up time out of the check.
  // 1000 frames have room for three payments 299 apart.
  EXPECT_EQ(paidAt[1] - paidAt[0], 299);
  EXPECT_EQ(paidAt[2] - paidAt[1], 299);
}

TEST(Floor, EarningsCurveAndPerFloorAmounts) {
  struct Row {
    int level, earnings, perFloor;
  };
  // The rows sit on both sides of each band edge. The totals add up band by band: 10 * 50 = 500,
  // then 40 * 60 more gives 2900 at level 50, and 50 * 80 more gives 6900 at 100. Below zero the
  // total goes negative and is not held at 0.
  const Row rows[] = {{-2, -100, 50}, {0, 0, 50},       {10, 500, 50},      {11, 560, 60},      {50, 2900, 60},
                      {51, 2980, 80}, {100, 6900, 80},  {101, 7000, 100},   {500, 46900, 100},  {501, 47050, 150}};
  for (const Row& r : rows) {
    EXPECT_EQ(SingleFloor::RarningsCount(r.level), r.earnings) << r.level;
    EXPECT_EQ(SingleFloor::SingleRarningsCount(r.level), r.perFloor) << r.level;
  }
}

TEST(Floor, TenFloorRewardDuringAPartlyBuiltFloorKeepsItsBricks) {
  worldtest::Game g({{"CurLevel", 5}});
  MessageLog log(g.hub());
  Lay(g, 30);
  g.Run(0.4);
  const int prosperity = game::DataManager::Instance().GetParameter1();
  g.hub().RefreshTenFloor();
  EXPECT_EQ(g.hub().GetLevel(), 15);
  EXPECT_EQ(g.engine().store().GetInt("CurLevel"), 15);
  // The ten floors cross a band: 6 to 10 add 51 each and 11 to 15 add 61 each, 560 in all.
  EXPECT_EQ(game::DataManager::Instance().GetParameter1(), prosperity + 51 * 5 + 61 * 5);
  EXPECT_EQ(log.types, (std::vector<game::MessageType>{game::MessageType::UpgreadTen}));
  EXPECT_EQ(log.nums, (std::vector<int>{15}));
  g.Run(1.2);
  EXPECT_EQ(g.floor().FinishedBricks(), 30);
  int laid = 0;
  // The visible bricks are counted apart from FinishedBricks, as the two could drift apart when
  // the floor moves up.
  for (const game::BrickData& d : g.floor().bricks()) laid += d.brick->activeSelf() ? 1 : 0;
  EXPECT_EQ(laid, 30);
  EXPECT_FLOAT_EQ(g.floor().floorObject()->transform().position().y, 4.3f * 15);
  // The rest of the floor still finishes it, at the new height.
  Lay(g, 40);
  // 30 + 40 fills the ground, and it has to land before the 76 wall slots open.
  g.Run(0.4);
  Lay(g, 76);
  g.Run(0.4);
  EXPECT_EQ(g.hub().GetLevel(), 16);
}

TEST(Floor, ASaveWithoutLaidBricksStartsAnEmptyFloorAtTheStoredHeight) {
  worldtest::Game g({{"CurLevel", 7}});
  EXPECT_EQ(g.hub().GetLevel(), 7);
  EXPECT_EQ(g.floor().FinishedBricks(), 0);
  EXPECT_FLOAT_EQ(g.floor().floorObject()->transform().position().y, 4.3f * 7);
  EXPECT_NEAR(MainManager::Instance().GetFloorRoofPos().y, 4.3f * 7, 1e-3f);
}

// The bricks of the floor under construction are part of the save: the folder as a kill
// would leave it (copied while the game runs) and as a quit leaves it both start again with
// those slots filled, the walls up past the ground, and the rest of the floor to lay.
TEST(Floor, LaidBricksSurviveAKillAndARestart) {
  struct Case {
    int laid;
    bool walls;
  };
  for (const Case c : {Case{45, false}, Case{70, true}, Case{139, true}}) {
    for (const bool kill : {true, false}) {
      SCOPED_TRACE(std::to_string(c.laid) + (kill ? " bricks, killed" : " bricks, quit"));
      testing_support::TempDir played, copy;
      {
        worldtest::Game g(played.path(), {{"CurLevel", 3}});
        Lay(g, c.laid);
        g.Run(0.4);
        ASSERT_EQ(g.floor().FinishedBricks(), c.laid);
        if (kill) {
          std::filesystem::copy(played.path(), copy.path(), std::filesystem::copy_options::recursive |
                                                                std::filesystem::copy_options::overwrite_existing);
        }
      }
      worldtest::Game g(kill ? copy.path() : played.path(), {});
      SingleFloor& f = g.floor();
      EXPECT_EQ(g.hub().GetLevel(), 3);
      EXPECT_EQ(f.FinishedBricks(), c.laid);
      EXPECT_EQ(f.WallsShown(), c.walls);
      EXPECT_EQ(f.floorObject()->transform().Find("GroundLine")->gameObject().activeSelf(), !c.walls);
      int shown = 0, taken = 0;
      for (const game::BrickData& d : f.bricks()) {
        shown += d.brick->activeSelf() ? 1 : 0;
        taken += d.col->enabled() ? 0 : 1;
      }
      EXPECT_EQ(shown, c.laid);
      EXPECT_EQ(taken, c.laid);
      ASSERT_TRUE(g.hub().GetEmptyBrick());
      EXPECT_EQ(g.hub().GetEmptyBrick(), &f.bricks()[static_cast<std::size_t>(c.laid)]);
      // The rest finishes the floor, and the next floor starts empty in the save too.
      worldtest::FinishFloor(g);
      EXPECT_EQ(g.hub().GetLevel(), 4);
      EXPECT_EQ(g.engine().store().GetInt(SingleFloor::kBricksKey), 0);
    }
  }
}

// A finished floor is celebrated: its fanfare plays and confetti rises over the new roof.
TEST(Floor, AFinishedFloorPlaysItsFanfareAndShowsConfetti) {
  // Both ways of gaining floors must celebrate, the ordinary finish and the ten-floor reward.
  for (const bool ten : {false, true}) {
    SCOPED_TRACE(ten ? "ten floors" : "one floor");
    worldtest::Game g({{"CurLevel", 3}});
    if (ten) {
      g.hub().RefreshTenFloor();
      g.Frames(1);
    } else {
      worldtest::FinishFloor(g);
      ASSERT_EQ(g.hub().GetLevel(), 4);
    }
    const game::AudioHandle& audio = *game::ToolsManager::Instance().GetAudioHandle();
    EXPECT_NE(std::find(audio.m_listCurIndex.begin(), audio.m_listCurIndex.end(), SingleFloor::kFloorDoneSound),
              audio.m_listCurIndex.end());
    // One effect in either case: ten floors at once do not bring ten bursts.
    ASSERT_EQ(game::ToolsManager::Instance().GetEffectHandle()->TrackedCount(), 1u);
    g.Run(2.0);
    EXPECT_EQ(game::ToolsManager::Instance().GetEffectHandle()->TrackedCount(), 0u) << "the confetti is gone";
  }
}

// The floor's box flights and earnings call back into it; one that has gone (a map torn
// down with flights still in the air) must neither count nor store what lands.
TEST(Floor, BoxesLandingAfterTheirFloorIsGoneLayNothing) {
  worldtest::Game g;
  auto floor = std::make_unique<SingleFloor>();
  floor->Create();
  ASSERT_FALSE(floor->bricks().empty());
  engine::GameObject* box = game::ToolsManager::Instance().GetObjPool(game::PoolType::Box, {0, 0, 0}, {});
  const int laid = game::GameStats::Get().bricksLaid;
  const int stored = g.engine().store().GetInt(SingleFloor::kBricksKey);
  floor->TriBrick(box, floor->bricks().front().tran.Get());
  floor.reset();
  g.Run(6);  // past the flight and the next payment
  EXPECT_EQ(game::GameStats::Get().bricksLaid, laid);
  EXPECT_EQ(g.engine().store().GetInt(SingleFloor::kBricksKey), stored);
  EXPECT_EQ(g.floor().FinishedBricks(), 0);
}

// Nobody sees a brick turn and shrink on its way to the slot: unseen, it takes the slot's
// turn and size at once, and it still lands in the same frame as one flying in view.
TEST(Floor, ABrickLaidUnseenLandsInTheSameFrameAsOneInView) {
  int landedAt[2] = {-1, -1};
  for (const bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "drawn" : "unseen");
    worldtest::Game g;
    if (drawn) g.engine().SetRenderer(std::make_unique<testing_support::DrawnFrames>());
    ASSERT_EQ(g.engine().drawing(), drawn);
    SingleFloor& f = g.floor();
    const game::BrickData& slot = f.bricks()[3];
    engine::GameObject* box = game::ToolsManager::Instance().GetObjPool(game::PoolType::Box, {2, 1, 3}, {0, 40, 0});
    ASSERT_TRUE(box);
    box->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
    const engine::Quaternion turn = slot.tran->transform().rotation();
    const engine::Vector3 size = slot.tran->transform().localScale();
    const std::size_t tweens = g.engine().tweens().Count();
    f.TriBrick(box, slot.tran.Get());
    if (!drawn) {
      EXPECT_EQ(g.engine().tweens().Count(), tweens + 1) << "only the move is played";
      EXPECT_LT(engine::Quaternion::Angle(box->transform().rotation(), turn), 0.01f);
      EXPECT_EQ(box->transform().localScale(), size);
    } else {
      EXPECT_EQ(g.engine().tweens().Count(), tweens + 3);
    }
    for (int frame = 1; frame <= 60 && landedAt[drawn] < 0; ++frame) {
      g.Frames(1);
      if (slot.brick->activeSelf()) landedAt[drawn] = frame;
    }
    EXPECT_FALSE(box->activeSelf()) << "parked once it has landed";
    EXPECT_EQ(f.FinishedBricks(), 1);
  }
  EXPECT_GT(landedAt[0], 1);
  EXPECT_EQ(landedAt[0], landedAt[1]);
}

}  // namespace
