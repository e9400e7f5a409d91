// A running game on the real world for integration tests: a fresh data folder, stored
// values written before start-up, the main scene loaded and one frame run so the tower,
// the builder and the workers exist.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "game/characters/AIHandle.h"
#include "game/characters/PlayerHandle.h"
#include "game/session/GameSession.h"
#include "game/core/MainManager.h"
#include "game/presentation/ToolsManager.h"
#include "game/world/MapHandle.h"
#include "support/TempDir.h"

namespace worldtest {

// Feeds the primary pointer from the test, frame by frame.
class ScriptedPointer final : public engine::InputSource {
 public:
  struct State {
    bool down = false;
    bool second = false;
    engine::Vector2 pos{};
  };
  explicit ScriptedPointer(std::shared_ptr<State> s) : state_(std::move(s)) {}
  void Poll(engine::Input& input) override {
    input.SetMousePosition(state_->pos);
    input.SetMouseButton(0, state_->down);
    input.SetMouseButton(1, state_->second);
  }

 private:
  std::shared_ptr<State> state_;
};

class Game {
 public:
  explicit Game(std::vector<std::pair<std::string, int>> stored = {}) : Game(std::filesystem::path(), std::move(stored)) {}
  // A game on a data folder of the test's own (a restart on the same save), or on a fresh
  // one when dir is empty.
  Game(const std::filesystem::path& dir, std::vector<std::pair<std::string, int>> stored) {
    engine::EngineOptions eo;
    eo.persistentDir = dir.empty() ? dir_.path() : dir;
    game::GameOptions go;
    for (auto& [k, v] : stored) go.settings.push_back(game::StoredSetting{k, false, v, {}});
    session_ = std::make_unique<game::GameSession>(std::move(eo), go);
    session_->engine().SetInputSource(std::make_unique<ScriptedPointer>(pointer));
    session_->LoadMainScene();
    session_->RunFrames(1);
  }
  ~Game() { session_.reset(); }

  game::GameSession& session() { return *session_; }
  engine::Engine& engine() { return session_->engine(); }
  game::MainManager& hub() { return game::MainManager::Instance(); }
  game::MapHandle& map() { return *hub().GetMapHandle(); }
  game::SingleFloor& floor() { return *map().GetFloor(); }
  game::AIHandle& ai() { return *hub().GetAIHandle(); }
  game::CharacterBase& builder() { return *hub().GetPlayer(); }
  void Run(double seconds) { session_->RunSeconds(seconds); }
  void Frames(int n) { session_->RunFrames(n); }
  // Runs until pred holds or the time is up; true when it held.
  template <typename Pred>
  bool RunUntil(Pred pred, double maxSeconds) {
    const int frames = static_cast<int>(maxSeconds * 60);
    for (int i = 0; i < frames; ++i) {
      if (pred()) return true;
      session_->RunFrames(1);
    }
    return pred();
  }

  std::shared_ptr<ScriptedPointer::State> pointer = std::make_shared<ScriptedPointer::State>();

 private:
  testing_support::TempDir dir_;  // outlives the session, which writes into it
  std::unique_ptr<game::GameSession> session_;
};

// Hands n pooled boxes to the floor, one per free slot in slot order, as a figure would;
// when every slot of the phase is taken it lets the flights land first.
inline void LayBricks(Game& g, int n) {
  for (int i = 0; i < n; ++i) {
    const game::BrickData* slot = g.hub().GetEmptyBrick();
    if (!slot) {
      g.Run(0.35);
      slot = g.hub().GetEmptyBrick();
    }
    ASSERT_TRUE(slot) << "no free slot for brick " << i;
    engine::GameObject* box = game::ToolsManager::Instance().GetObjPool(game::PoolType::Box, {0, 0, 0}, {});
    g.hub().TriBrick(box, slot->tran.Get());
  }
}

// Lays the rest of the floor under construction and lets it finish.
inline void FinishFloor(Game& g) {
  LayBricks(g, 146 - g.floor().FinishedBricks());
  g.Run(0.35);
}

}  // namespace worldtest
