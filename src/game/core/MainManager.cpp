#include "game/core/MainManager.h"

#include "engine/core/Engine.h"
#include "game/characters/AIHandle.h"
#include "game/characters/MousePosHandle.h"
#include "game/characters/PlayerHandle.h"
#include "game/core/CustomsHandle.h"
#include "game/core/MainMono.h"
#include "game/presentation/ClientModel.h"
#include "game/economy/DisasterHandle.h"
#include "game/economy/TipsMsgHandle.h"
#include "game/presentation/SkyHandle.h"
#include "game/resources/PlatformPaths.h"
#include "game/world/MapHandle.h"

namespace game {
void MainManager::Dispose() {
  // Handlers unregister from the hub as they go, so the hub must outlive them: take the
  // handlers down first, then the hub.
  SkyH.reset();
  ClientH.reset();
  TipsH.reset();
  DH.reset();
  AH.reset();
  MH.reset();
  PH.reset();
  CH.reset();
  Mph.reset();
}

MainManager::MainManager() = default;
MainManager::~MainManager() = default;

void MainManager::Init() {
  initialized_ = true;
  // Creation order is also the order the handlers receive game steps and messages.
  Mph = std::make_unique<MousePosHandle>();
  Mph->SetCom(Com);
  Mph->Init();
  CH = std::make_unique<CustomsHandle>();
  CH->SetCom(Com);
  CH->Init();
  PH = std::make_unique<PlayerHandle>();
  PH->SetCom(Com);
  PH->Init();
  MH = std::make_unique<MapHandle>();
  MH->SetCom(Com);
  MH->Init();
  AH = std::make_unique<AIHandle>();
  AH->SetCom(Com);
  AH->Init();
  DH = std::make_unique<DisasterHandle>();
  DH->SetCom(Com);
  DH->Init();
  TipsH = std::make_unique<TipsMsgHandle>();
  TipsH->SetCom(Com);
  TipsH->Init();
  ClientH = std::make_unique<ClientModel>();
  ClientH->SetCom(Com);
  ClientH->Init();
  SkyH = std::make_unique<SkyHandle>();
  SkyH->SetCom(Com);
  SkyH->Init();
  SetGameState(GameState::Runtime);
}

void MainManager::SetGameState(GameState s) {
  myGameState = s;
  InvokeGameState(s);
}

void MainManager::SetGameStep(GameStep s) {
  myStep = s;
  InvokeGameStep(s);
}

void MainManager::EnterGame() {
  if (CH) CH->EnterGame();
}

void MainManager::ExitGame() {
  if (CH) CH->ExitGame();
}

void MainManager::RemoveAtAll() {
  if (Mph) Mph->RemoveAtAll();
  if (CH) CH->RemoveAtAll();
  engine::Engine::Get().resources().UnloadUnusedAssets();
}

int MainManager::GetLevel() const { return MH ? MH->GetLevel() : 0; }

const BrickData* MainManager::GetEmptyBrick() const { return MH ? MH->GetEmptyBrick() : nullptr; }

void MainManager::TriBrick(engine::GameObject* PlayerBirck, engine::GameObject* floorBrick) {
  if (MH) MH->TriBrick(PlayerBirck, floorBrick);
}

void MainManager::InStairs(CharacterBase* chara, bool GoUp, bool superSpeed, std::function<void()> complete) {
  if (MH) MH->InStairs(chara, GoUp, superSpeed, std::move(complete));
}

int MainManager::RarningsCount(int curLevel) const { return MH ? MH->RarningsCount(curLevel) : 0; }

void MainManager::CountScience(const std::string& keyName, int level) {
  if (MH) MH->CountScience(keyName, level);
}

namespace {
const UpgradeScales& ScalesOf(const MapHandle* mh) {
  static constexpr UpgradeScales kStart{};
  const SingleMap* map = mh ? mh->GetMap() : nullptr;
  return map ? map->Scales() : kStart;
}
}  // namespace

float MainManager::StairsTime() const { return ScalesOf(MH.get()).StairsTime; }
float MainManager::DefenseScale() const { return ScalesOf(MH.get()).DefenseScale; }
float MainManager::EarningsScale() const { return ScalesOf(MH.get()).EarningsScale; }

engine::Vector3 MainManager::GetBrickPointPos() const {
  const SingleMap* map = MH ? MH->GetMap() : nullptr;
  return map ? map->GetBrickPointPos() : engine::Vector3{};
}

engine::Vector3 MainManager::GetFloorStairsPos() const {
  const SingleMap* map = MH ? MH->GetMap() : nullptr;
  return map ? map->GetFloorStairsPos() : engine::Vector3{};
}

engine::Vector3 MainManager::GetFloorRoofPos() const {
  const SingleFloor* floor = MH ? MH->GetFloor() : nullptr;
  return floor ? floor->GetFloorRoofPos() : engine::Vector3{};
}

void MainManager::SetParent2Map(InMapParent type, engine::Transform* tran) {
  if (MH) MH->SetParent(type, tran);
}

void MainManager::SwitchFixed(bool bo) {
  if (MH) MH->SwitchFixed(bo);
}

void MainManager::RefreshTenFloor() {
  if (MH) MH->RefreshTenFloor();
}

void MainManager::RefreshAIData(const std::string& keyName, int level) {
  if (AH) AH->RefreshAIData(keyName, level);
}

std::vector<std::shared_ptr<MsgData>> MainManager::GetMsgDta() const {
  return TipsH ? TipsH->GetMsgDta() : std::vector<std::shared_ptr<MsgData>>{};
}

void MainManager::PlayerMove(engine::Vector3 v3) {
  if (PH) PH->Move(v3);
}

CharacterBase* MainManager::GetPlayer() const { return PH ? PH->GetPlayer() : nullptr; }

void MainManager::CloseArrow() {
  if (PH) PH->CloseArrow();
}

std::optional<std::string> MainManager::GetReadPersistentABPath() const {
  const auto p = CurrentPlatformPaths();
  return p ? std::optional(p->readPersistentAB) : std::nullopt;
}

std::optional<std::string> MainManager::GetABReadPersistentPath() const {
  const auto p = CurrentPlatformPaths();
  return p ? std::optional(p->writePersistentAB) : std::nullopt;
}

std::optional<std::string> MainManager::GetWritePersistentABPath() const { return GetABReadPersistentPath(); }

std::optional<std::string> MainManager::GetReadStreamingABPath() const {
  const auto p = CurrentPlatformPaths();
  return p ? std::optional(p->readStreamingAB) : std::nullopt;
}

std::size_t MainManager::ListenerCount() const {
  return m_UpdateEvent.Size() + m_FixedUpdateEvent.Size() + m_LateUpdateEvent.Size() + m_EFSwitchEvent.Size() +
         m_OneSecondEvent.Size() + m_FixedTimeEvent.Size() + m_GameStateEvent.Size() + m_GameStepEvent.Size() +
         m_GameMessageEvent.Size() + m_MouseDownEvent.Size();
}

}  // namespace game
