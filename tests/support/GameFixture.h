// A whole game for one test: fresh data folder, manual clock, seeded random source, the
// main scene loaded and started.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/session/GameSession.h"
#include "support/TempDir.h"

namespace testing_support {

class GameFixture : public ::testing::Test {
 protected:
  // Starts the game: loads the main scene and runs the first frame (the start-up).
  void StartGame(game::GameOptions options = {}, std::uint64_t seed = 7) {
    engine::EngineOptions eo;
    eo.persistentDir = dir_.path();
    eo.seed = seed;
    session_ = std::make_unique<game::GameSession>(std::move(eo), std::move(options));
    session_->LoadMainScene();
    session_->RunFrames(1);
  }
  void TearDown() override { session_.reset(); }

  game::GameSession& session() { return *session_; }
  engine::Engine& engine() { return session_->engine(); }
  void Frames(int n) { session_->RunFrames(n); }
  void Seconds(double s) { session_->RunSeconds(s); }

  TempDir dir_;
  std::unique_ptr<game::GameSession> session_;
};

}  // namespace testing_support
