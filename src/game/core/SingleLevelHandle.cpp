#include "game/core/SingleLevelHandle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/core/MainManager.h"
#include "game/core/GameSeams.h"

namespace game {

const char* GamePatternName(GamePattern p) {
  switch (p) {
    case GamePattern::Default: return "Default";
  }
  return "Default";
}

SingleLevelHandle::~SingleLevelHandle() {
  if (!entered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterOneSecond(this, &SingleLevelHandle::OnSecond);
  hub.UnregisterMouseDown(this, &SingleLevelHandle::MouseDown);
  hub.UnregisterUpdate(this, &SingleLevelHandle::WatchKeys);
  hub.SetOneSecondSpare({});
}

void SingleLevelHandle::EnterGame() {
  MainManager& hub = MainManager::Instance();
  // The step goes first, so the first second counted is the first one after start-up.
  hub.SetGameStep(GameStep::Start);
  hub.RegisterOneSecond(this, &SingleLevelHandle::OnSecond);
  hub.RegisterMouseDown(this, &SingleLevelHandle::MouseDown);
  hub.RegisterUpdate(this, &SingleLevelHandle::WatchKeys);
  // Seconds skipped before it listened are not its; the 30th one it must hear.
  m_seenUnheard = hub.UnheardSeconds();
  hub.SetOneSecondSpare([this] { return std::max(0, 29 - idleSeconds()); });
  entered_ = true;
}

void SingleLevelHandle::ExitGame() {
  engine::Engine::Get().resources().UnloadUnusedAssets();
}

int SingleLevelHandle::idleSeconds() const {
  const std::int64_t unheard = MainManager::HasInstance() ? MainManager::Instance().UnheardSeconds() : m_seenUnheard;
  return m_HoleTime + static_cast<int>(unheard - m_seenUnheard);
}

void SingleLevelHandle::CatchUp() {
  m_HoleTime = idleSeconds();
  if (MainManager::HasInstance()) m_seenUnheard = MainManager::Instance().UnheardSeconds();
}

void SingleLevelHandle::OnSecond() {
  CatchUp();
  ++m_HoleTime;
  if (m_HoleTime >= 30) {
    m_HoleTime = 0;
    GameSeams::ShowAd("on_hook", nullptr, "0+100");
  }
}

void SingleLevelHandle::MouseDown() { Reset(); }

void SingleLevelHandle::Reset() {
  CatchUp();
  m_HoleTime = 0;
}

void SingleLevelHandle::WatchKeys() {
  // A player who walks with the keys or types a name is not idle either.
  const engine::Input& input = engine::Engine::Get().input();
  // Most frames have no input at all: no key to look through.
  if (input.Untouched()) return;
  if (!input.inputString().empty()) {
    Reset();
    return;
  }
  for (int k = 0; k < static_cast<int>(engine::KeyCode::Count); ++k) {
    if (input.GetKey(static_cast<engine::KeyCode>(k))) {
      Reset();
      return;
    }
  }
}

}  // namespace game
