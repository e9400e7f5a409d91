/*
 * Prints one worker's order, stairs state, boxes and position, with the floor's brick count, every
 * quarter second for 50 seconds of play; it asserts nothing.
 */
#include <cstdio>
#include "world/WorldFixture.h"
#include "game/characters/CharacterAI.h"
TEST(Trace, Worker) {
  worldtest::Game g({{"PersonA", 10}, {"CurLevel", 1}});
  auto* ai = g.ai().GetAI("PersonA");
  for (int i = 0; i < 200; ++i) {
    auto p = ai->GetPos();
    std::printf("%5.1f %-16s %-15s box=%2d pos=(%.1f,%.1f,%.1f) fin=%d\n", i * 0.25, game::AIOverName(ai->CurOrder()),
                game::CharaStateName(ai->IsStairsing), ai->BoxCount(), p.x, p.y, p.z, g.floor().FinishedBricks());
    g.Run(0.25);
  }
}
