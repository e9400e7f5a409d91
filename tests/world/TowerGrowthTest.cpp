// The game plays itself: with three hired workers the tower grows floor by floor, the
// stored level follows and every finished floor took exactly 146 bricks.
#include <gtest/gtest.h>

#include "game/core/GameStats.h"
#include "world/WorldFixture.h"

namespace {

TEST(TowerGrowth, HiredWorkersBuildFloorsOnTheirOwn) {
  worldtest::Game g({{"PersonA", 10}, {"PersonB", 10}, {"PersonC", 10}, {"Defense", 100}});
  g.Run(600);
  const int level = g.hub().GetLevel();
  EXPECT_GE(level, 8);
  EXPECT_EQ(g.engine().store().GetInt("CurLevel"), level);
  const game::GameStats& stats = game::GameStats::Get();
  EXPECT_EQ(stats.floorsFinished, level);
  EXPECT_EQ(stats.bricksLaid, 146LL * level + g.floor().FinishedBricks());
  // Every worker is somewhere sensible: on the ground, on the stairs or on the roof.
  const float roof = 4.3f * static_cast<float>(level);
  for (const char* key : {"PersonA", "PersonB", "PersonC"}) {
    const game::CharacterAI* ai = g.ai().GetAI(key);
    ASSERT_TRUE(ai);
    EXPECT_LE(ai->GetPos().y, roof + 0.01f) << key;
    EXPECT_GE(ai->GetPos().y, -0.01f) << key;
  }
}

}  // namespace
