/*
 * Routes calls from game code to hooks that the program or a session supplies. Each static call
 * looks up the seams in force through Current, then runs the hook or falls back to a log line or
 * an empty name. Open guards form a doubly linked chain with g_top at its newest end, and Base
 * answers when the chain is empty.
 */
#include "game/core/GameSeams.h"

#include <utility>

#include "engine/core/Log.h"

namespace game {

namespace {

// The program's seams, in force while no guard is open.
GameSeams& Base() {
  static GameSeams base;
  return base;
}

ScopedSeams* g_top = nullptr;

}  // namespace

GameSeams& GameSeams::Current() { return g_top ? g_top->seams_ : Base(); }

void GameSeams::ShowAd(const std::string& occasion, std::function<void()> reward, const std::string& defaultPlan) {
  // A copy: the facade may change the seams while it runs.
  const ShowAdFn hook = Current().showAd;
  // Without a hook the reward is dropped uncalled, so a caller must not wait for it.
  if (hook) {
    hook(occasion, std::move(reward), defaultPlan);
    return;
  }
  engine::Log::Info("advertisement " + occasion + " requested; no platform facade installed");
}

void GameSeams::BeginGatewayLogin() {
  const std::function<void()> hook = Current().beginGatewayLogin;
  if (hook) {
    hook();
    return;
  }
  engine::Log::Info("gateway login skipped; no gateway client installed");
}

void GameSeams::ShowToast(const std::string& msg) {
  const auto& hook = Current().showToast;
  if (hook) {
    hook(msg);
    return;
  }
  engine::Log::Info("toast: " + msg);
}

std::string GameSeams::PlatformName() {
  const auto& hook = Current().platformName;
  return hook ? hook() : std::string();
}

ScopedSeams::ScopedSeams(GameSeams seams) : seams_(std::move(seams)), below_(g_top) {
  if (below_) below_->above_ = this;
  g_top = this;
}

ScopedSeams::~ScopedSeams() {
  // Unlinks from any position: with A, B and C open, ending B joins A to C and leaves C in force;
  // ending C then falls back to A.
  if (below_) below_->above_ = above_;
  if (above_) {
    above_->below_ = below_;
  } else {
    g_top = below_;
  }
}

}  // namespace game
