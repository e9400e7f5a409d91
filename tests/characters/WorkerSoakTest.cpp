// Long seeded runs of the whole game with workers at several levels and stair speeds, at
// steady and at late frames: no worker is ever stuck. A worker that is not held by a fully
// broken tower lays a brick within a bound of game time set by the height it must climb.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/characters/AIHandle.h"
#include "game/characters/CharacterAI.h"
#include "game/core/CommonHandle.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"
#include "support/TempDir.h"

namespace {

using game::AIOver;
using game::CharacterAI;

struct Soak {
  const char* name;
  std::uint64_t seed;
  int level, workerLevel, stairsSpeed;
  // Frames of 1/60 s with a late frame of this length every `lateEvery` frames (0: none).
  double lateFrame;
  int lateEvery;
  double seconds;
};

struct WorkerWatch {
  int boxes = 0;
  double lastLaid = 0;
};

std::string Describe(const CharacterAI& ai) {
  std::ostringstream s;
  const engine::Vector3 p = ai.GetPos();
  s << "order " << game::AIOverName(ai.CurOrder()) << " (last " << game::AIOverName(ai.LastOrder()) << "), stairs "
    << game::CharaStateName(ai.IsStairsing) << ", boxes " << ai.BoxCount() << ", at (" << p.x << ", " << p.y << ", "
    << p.z << ")";
  return s.str();
}

void RunSoak(const Soak& c) {
  SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(c.seed));
  testing_support::TempDir dir;
  engine::EngineOptions eo;
  eo.persistentDir = dir.path();
  eo.seed = c.seed;
  game::GameOptions go;
  for (const auto& [k, v] : std::vector<std::pair<std::string, int>>{{"CurLevel", c.level},
                                                                      {"PersonA", c.workerLevel},
                                                                      {"PersonB", std::max(1, c.workerLevel / 2)},
                                                                      {"PersonC", c.workerLevel + 7},
                                                                      {"StairsSpeed", c.stairsSpeed}}) {
    go.settings.push_back(game::StoredSetting{k, false, v, {}});
  }
  game::GameSession session(std::move(eo), go);
  session.LoadMainScene();
  session.RunFrames(1);
  engine::Engine& e = session.engine();
  game::AIHandle& ai = *game::MainManager::Instance().GetAIHandle();
  ASSERT_EQ(ai.Count(), 3u);

  std::map<std::string, WorkerWatch> watch;
  const double start = e.time().time;
  for (const char* key : game::AIHandle::kKeys) watch[key].lastLaid = start;
  int frame = 0;
  while (e.time().time - start < c.seconds) {
    ++frame;
    session.RunFrames(1, c.lateEvery > 0 && frame % c.lateEvery == 0 ? c.lateFrame : 1.0 / 60.0);
    const double now = e.time().time;
    const int level = game::MainManager::Instance().GetLevel();
    // A climb takes about half a second a floor each way, plus walking, filling up and laying.
    const double bound = 90.0 + 1.5 * game::MainManager::Instance().StairsTime() * level * 2;
    for (const char* key : game::AIHandle::kKeys) {
      const CharacterAI& w = *ai.GetAI(key);
      WorkerWatch& ww = watch[key];
      if (w.BoxCount() < ww.boxes || CharacterAI::TowerAllBroken()) ww.lastLaid = now;
      ww.boxes = w.BoxCount();
      if (now - ww.lastLaid > bound) {
        FAIL() << key << " laid no brick for " << (now - ww.lastLaid) << " s at level " << level << ": " << Describe(w);
      }
    }
  }
}

TEST(WorkerSoak, NoWorkerIsEverStuck) {
  const Soak cases[] = {
      {"ground floor, steady frames", 1, 0, 3, 0, 0, 0, 1800},
      {"first floor, steady frames", 2, 1, 5, 0, 0, 0, 1800},
      {"first floor, every frame late", 3, 1, 5, 0, 0.3, 1, 1800},
      {"low tower, fast stairs, late frames now and then", 4, 3, 12, 60, 0.3, 47, 1800},
      {"tall tower, quick workers, late frames", 5, 20, 20, 20, 0.3, 5, 1800},
      {"tall tower, slow workers, steady frames", 6, 35, 1, 0, 0, 0, 1800},
      {"ground floor, every frame late", 7, 0, 1, 0, 0.3, 1, 1800},
      {"first floor, fast workers, frames of a fifth", 8, 1, 20, 99, 0.2, 2, 1800},
  };
  // Each case with a second seed: other disasters, other customers, other timing.
  for (Soak c : cases) {
    RunSoak(c);
    c.seed += 100;
    RunSoak(c);
  }
}

}  // namespace
