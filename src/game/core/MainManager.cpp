/*
 * Implements the hub as a thin layer over a handlers pointer it does not own. Commands do nothing
 * while that pointer is null, and queries then return a neutral value: zero, nullptr, an empty
 * list, a default vector or a starting constant. State and step are kept here and announced
 * through events. The pack folder queries bypass the handlers and ask the current platform's
 * paths.
 */
#include "game/core/MainManager.h"

#include "engine/core/Engine.h"
#include "game/core/CommonHandle.h"
#include "game/core/PlatformPaths.h"

namespace game {
// The pointer is kept afterwards, so a repeated call reaches the handlers again and relies on
// their Dispose tolerating it.
void MainManager::Dispose() {
  // Handlers unregister from the hub as they go, so the hub must outlive them: take the
  // handlers down first, then the hub.
  if (handlers_) handlers_->Dispose();
}

MainManager::MainManager() = default;
// Destruction does not take the handlers down, so Dispose has to come first.
MainManager::~MainManager() = default;

// SetHandlers and SetComponent must come before this, since Create receives Com as it stands. The
// flag is set first because registrations are ignored until then, and a handler registering inside
// Create would be lost. The state is raised last so that those new listeners hear Runtime.
void MainManager::Init() {
  initialized_ = true;
  if (handlers_) handlers_->Create(Com);
  SetGameState(GameState::Runtime);
}

void MainManager::SetGameState(GameState s) {
  // Stored before the raise, so a listener that calls GetGameState already reads the new value.
  myGameState = s;
  InvokeGameState(s);
}

void MainManager::SetGameStep(GameStep s) {
  myStep = s;
  InvokeGameStep(s);
}

void MainManager::EnterGame() {
  if (handlers_) handlers_->EnterGame();
}

void MainManager::ExitGame() {
  if (handlers_) handlers_->ExitGame();
}

void MainManager::RemoveAtAll() {
  if (handlers_) handlers_->RemoveAtAll();
  // Comes after the handlers' cleanup, because assets they still referenced would count as used.
  // It runs even without handlers.
  engine::Engine::Get().resources().UnloadUnusedAssets();
}

int MainManager::GetLevel() const { return handlers_ ? handlers_->GetLevel() : 0; }

const BrickData* MainManager::GetEmptyBrick() const { return handlers_ ? handlers_->GetEmptyBrick() : nullptr; }

void MainManager::TriBrick(engine::GameObject* PlayerBirck, engine::GameObject* floorBrick) {
  if (handlers_) handlers_->TriBrick(PlayerBirck, floorBrick);
}

// Without handlers, complete is discarded and never called, so nothing that must happen may depend
// on it alone.
void MainManager::InStairs(CharacterBase* chara, bool GoUp, bool superSpeed, std::function<void()> complete) {
  if (handlers_) handlers_->InStairs(chara, GoUp, superSpeed, std::move(complete));
}

int MainManager::RarningsCount(int curLevel) const { return handlers_ ? handlers_->RarningsCount(curLevel) : 0; }

void MainManager::CountScience(const std::string& keyName, int level) {
  if (handlers_) handlers_->CountScience(keyName, level);
}

// Falls back to the origin constant because a zero here would feed a false time into the caller's
// calculations; the two scales below do likewise.
float MainManager::StairsTime() const {
  return handlers_ ? handlers_->StairsTime() : CommonHandle::StairsOriginTime;
}
float MainManager::DefenseScale() const {
  return handlers_ ? handlers_->DefenseScale() : CommonHandle::DefenseOriginScale;
}
float MainManager::EarningsScale() const {
  return handlers_ ? handlers_->EarningsScale() : CommonHandle::EarningsOriginScale;
}

// The default vector returned without handlers looks like any other position, so a caller cannot
// detect the missing map from it.
engine::Vector3 MainManager::GetBrickPointPos() const {
  return handlers_ ? handlers_->GetBrickPointPos() : engine::Vector3{};
}

engine::Vector3 MainManager::GetFloorStairsPos() const {
  return handlers_ ? handlers_->GetFloorStairsPos() : engine::Vector3{};
}

engine::Vector3 MainManager::GetFloorRoofPos() const {
  return handlers_ ? handlers_->GetFloorRoofPos() : engine::Vector3{};
}

engine::GameObject* MainManager::GetMapObject() const { return handlers_ ? handlers_->GetMapObject() : nullptr; }

void MainManager::SetParent2Map(InMapParent type, engine::Transform* tran) {
  if (handlers_) handlers_->SetParent2Map(type, tran);
}

void MainManager::SwitchFixed(bool bo) {
  if (handlers_) handlers_->SwitchFixed(bo);
}

void MainManager::RefreshTenFloor() {
  if (handlers_) handlers_->RefreshTenFloor();
}

void MainManager::RefreshAIData(const std::string& keyName, int level) {
  if (handlers_) handlers_->RefreshAIData(keyName, level);
}

std::vector<std::shared_ptr<MsgData>> MainManager::GetMsgDta() const {
  return handlers_ ? handlers_->GetMsgDta() : std::vector<std::shared_ptr<MsgData>>{};
}

void MainManager::PlayerMove(engine::Vector3 v3) {
  if (handlers_) handlers_->PlayerMove(v3);
}

CharacterBase* MainManager::GetPlayer() const { return handlers_ ? handlers_->GetPlayer() : nullptr; }

void MainManager::CloseArrow() {
  if (handlers_) handlers_->CloseArrow();
}

std::optional<std::string> MainManager::GetReadPersistentABPath() const {
  const auto p = CurrentPlatformPaths();
  return p ? std::optional(p->readPersistentAB) : std::nullopt;
}

// Gives the write folder, unlike GetReadPersistentABPath, whatever the Read in its name suggests;
// GetWritePersistentABPath relies on that.
std::optional<std::string> MainManager::GetABReadPersistentPath() const {
  const auto p = CurrentPlatformPaths();
  return p ? std::optional(p->writePersistentAB) : std::nullopt;
}

std::optional<std::string> MainManager::GetWritePersistentABPath() const { return GetABReadPersistentPath(); }

std::optional<std::string> MainManager::GetReadStreamingABPath() const {
  const auto p = CurrentPlatformPaths();
  return p ? std::optional(p->readStreamingAB) : std::nullopt;
}

// Adds up the ten game events; listeners of the UI message event are not included, so a total of
// zero does not rule them out.
std::size_t MainManager::ListenerCount() const {
  return m_UpdateEvent.Size() + m_FixedUpdateEvent.Size() + m_LateUpdateEvent.Size() + m_EFSwitchEvent.Size() +
         m_OneSecondEvent.Size() + m_FixedTimeEvent.Size() + m_GameStateEvent.Size() + m_GameStepEvent.Size() +
         m_GameMessageEvent.Size() + m_MouseDownEvent.Size();
}

}  // namespace game
