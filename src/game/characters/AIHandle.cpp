/*
 * Keeps the hired workers by key and passes game events on to them. Init subscribes to the main
 * manager's steps, messages and late updates, and RemoveAtAll takes the same three subscriptions
 * back. The Start step creates workers from the stored levels; later messages and RefreshAIData
 * act on the workers in m_listAI.
 */
#include "game/characters/AIHandle.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/core/GameSeams.h"
#include "game/core/MainMono.h"
#include "game/presentation/ToolsManager.h"

namespace game {

AIHandle::~AIHandle() { RemoveAtAll(); }

void AIHandle::Init() {
  m_listAI.clear();
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &AIHandle::OnGameStep);
  hub.RegisterGameMessage(this, &AIHandle::OnGameMessage);
  hub.RegisterLateUpdate(this, &AIHandle::FaceLabels);
  registered_ = true;
}

void AIHandle::RemoveAtAll() {
  // Also runs from the destructor, so it must cope with a second call and with a manager that is
  // already gone.
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &AIHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &AIHandle::OnGameMessage);
  hub.UnregisterLateUpdate(this, &AIHandle::FaceLabels);
  registered_ = false;
}

void AIHandle::OnGameStep(GameStep step) {
  CurStep = step;
  if (step == GameStep::Start) InitAI();
}

void AIHandle::OnGameMessage(MessageType type, MessagePtr msg) {
  switch (type) {
    case MessageType::Fixed:
      WakeUpAI();
      break;
    case MessageType::Upgread:
    case MessageType::UpgreadTen:
      if (msg) UpgreadFloor(msg->num);
      break;
    default:
      break;
  }
}

void AIHandle::InitAI() {
  const engine::KeyValueStore& store = engine::Engine::Get().store();
  // Levels of 2, 0 and 1 create PersonA and PersonC but no PersonB. The second loop then gives the
  // stored level to those that exist, including workers made before this step.
  for (const char* key : kKeys) {
    if (store.GetInt(key) > 0 && !m_listAI.count(key)) CreateAI(key);
  }
  for (const char* key : kKeys) {
    if (CharacterAI* ai = GetAI(key)) ai->RefreshAIData(store.GetInt(key));
  }
}

void AIHandle::CreateAI(const std::string& keyName) {
  auto ai = std::make_unique<CharacterAI>();
  ai->CreateCharacter();
  ai->KeyName = keyName;
  // Assigning over an existing key would destroy that worker, so both callers check the map first.
  m_listAI[keyName] = std::move(ai);
}

CharacterAI* AIHandle::GetAI(const std::string& keyName) const {
  const auto it = m_listAI.find(keyName);
  return it == m_listAI.end() ? nullptr : it->second.get();
}

void AIHandle::RefreshAIData(const std::string& keyName, int level) {
  // Only level 1 creates a worker; a higher level for an unknown key does nothing.
  if (level == 1 && !m_listAI.count(keyName)) CreateAI(keyName);
  if (CharacterAI* ai = GetAI(keyName)) ai->RefreshAIData(level);
}

void AIHandle::WakeUpAI() {
  // The call may come after this object is destroyed, so alive is checked before any member is
  // touched. The map is read when the delay ends, so workers hired meanwhile are woken too.
  ToolsManager::Instance().DelayCall(0.2f, [this, alive = life_.watch()] {
    if (!alive) return;
    for (auto& [key, ai] : m_listAI) ai->WakeUpAI();
  });
}

void AIHandle::FaceLabels() {
  if (!GameSeams::Current().debugKeys) return;
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  // Read once, so all labels in a frame get the same rotation.
  const engine::Quaternion view = cam->transform().rotation();
  for (auto& [key, ai] : m_listAI) ai->FaceLabel(view);
}

void AIHandle::UpgreadFloor(int level) {
  for (auto& [key, ai] : m_listAI) ai->UpgreadFloor(level);
}

}  // namespace game
