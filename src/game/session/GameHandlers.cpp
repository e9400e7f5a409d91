/*
 * Builds the handlers one by one, tears them down in reverse, and passes the hub's calls on to the
 * handler concerned. Create fills the pointers and Dispose empties them; outside that span the
 * forwarding calls do nothing or return a neutral value such as 0, null or an empty list. Map
 * questions go one step further, since the map handler can exist while it has no map or floor to
 * ask.
 */
#include "game/session/GameHandlers.h"

#include "game/characters/AIHandle.h"
#include "game/characters/MousePosHandle.h"
#include "game/characters/PlayerHandle.h"
#include "game/core/CustomsHandle.h"
#include "game/economy/DisasterHandle.h"
#include "game/economy/TipsMsgHandle.h"
#include "game/presentation/ClientModel.h"
#include "game/presentation/SkyHandle.h"
#include "game/world/MapHandle.h"

namespace game {

// Defined here, where the includes make the handler types complete; unique_ptr needs that to
// delete what it owns.
GameHandlers::GameHandlers() = default;
// Calling Dispose again after an explicit Dispose is harmless, as resetting an empty pointer does
// nothing.
GameHandlers::~GameHandlers() { Dispose(); }

void GameHandlers::Dispose() {
  // Handlers unregister from the hub as they go, so the hub must outlive them.
  SkyH.reset();
  // The sequence is the exact reverse of Create, so a handler goes before those that were created
  // ahead of it. A new handler needs its line at the mirrored place.
  ClientH.reset();
  TipsH.reset();
  DH.reset();
  AH.reset();
  MH.reset();
  PH.reset();
  CH.reset();
  Mph.reset();
}

void GameHandlers::Create(MainMono* com) {
  // Creation order is also the order the handlers receive game steps and messages.
  Mph = std::make_unique<MousePosHandle>();
  // Each handler gets its com and finishes Init before the next one is made. During an Init, later
  // handlers are still null: while CH initialises, GetLevel answers 0 because MH does not exist
  // yet. Moving a block therefore changes what its Init can reach.
  Mph->SetCom(com);
  Mph->Init();
  CH = std::make_unique<CustomsHandle>();
  CH->SetCom(com);
  CH->Init();
  PH = std::make_unique<PlayerHandle>();
  PH->SetCom(com);
  PH->Init();
  MH = std::make_unique<MapHandle>();
  MH->SetCom(com);
  MH->Init();
  AH = std::make_unique<AIHandle>();
  AH->SetCom(com);
  AH->Init();
  DH = std::make_unique<DisasterHandle>();
  DH->SetCom(com);
  DH->Init();
  TipsH = std::make_unique<TipsMsgHandle>();
  TipsH->SetCom(com);
  TipsH->Init();
  ClientH = std::make_unique<ClientModel>();
  ClientH->SetCom(com);
  ClientH->Init();
  SkyH = std::make_unique<SkyHandle>();
  SkyH->SetCom(com);
  SkyH->Init();
}

void GameHandlers::EnterGame() {
  if (CH) CH->EnterGame();
}

void GameHandlers::ExitGame() {
  if (CH) CH->ExitGame();
}

void GameHandlers::RemoveAtAll() {
  // Only the pointer and level handlers take part; the others are left as they are.
  if (Mph) Mph->RemoveAtAll();
  if (CH) CH->RemoveAtAll();
}

int GameHandlers::GetLevel() const { return MH ? MH->GetLevel() : 0; }

const BrickData* GameHandlers::GetEmptyBrick() const { return MH ? MH->GetEmptyBrick() : nullptr; }

void GameHandlers::TriBrick(engine::GameObject* playerBrick, engine::GameObject* floorBrick) {
  if (MH) MH->TriBrick(playerBrick, floorBrick);
}

void GameHandlers::InStairs(CharacterBase* chara, bool goUp, bool superSpeed, std::function<void()> complete) {
  // Without a map handler the complete callback is dropped, not called, so a caller must not count
  // on it to continue.
  if (MH) MH->InStairs(chara, goUp, superSpeed, std::move(complete));
}

int GameHandlers::RarningsCount(int curLevel) const { return MH ? MH->RarningsCount(curLevel) : 0; }

void GameHandlers::CountScience(const std::string& keyName, int level) {
  if (MH) MH->CountScience(keyName, level);
}

namespace {
// Falls back to default-constructed scales while there is no map handler or no map. The fallback
// is static because a reference is returned, and a local would be gone by then. The callers below
// copy one number out at once and keep no reference into the map.
const UpgradeScales& ScalesOf(const MapHandle* mh) {
  static constexpr UpgradeScales kStart{};
  const SingleMap* map = mh ? mh->GetMap() : nullptr;
  return map ? map->Scales() : kStart;
}
}  // namespace

float GameHandlers::StairsTime() const { return ScalesOf(MH.get()).StairsTime; }
float GameHandlers::DefenseScale() const { return ScalesOf(MH.get()).DefenseScale; }
float GameHandlers::EarningsScale() const { return ScalesOf(MH.get()).EarningsScale; }

engine::Vector3 GameHandlers::GetBrickPointPos() const {
  const SingleMap* map = MH ? MH->GetMap() : nullptr;
  // With no map the answer is a default vector, which a caller cannot tell from a real position of
  // the same value.
  return map ? map->GetBrickPointPos() : engine::Vector3{};
}

engine::Vector3 GameHandlers::GetFloorStairsPos() const {
  const SingleMap* map = MH ? MH->GetMap() : nullptr;
  return map ? map->GetFloorStairsPos() : engine::Vector3{};
}

engine::Vector3 GameHandlers::GetFloorRoofPos() const {
  // Asks for the current floor, not the map, so this can fall back to the default even when the
  // two map positions above are available.
  const SingleFloor* floor = MH ? MH->GetFloor() : nullptr;
  return floor ? floor->GetFloorRoofPos() : engine::Vector3{};
}

engine::GameObject* GameHandlers::GetMapObject() const {
  const SingleMap* map = MH ? MH->GetMap() : nullptr;
  return map ? map->mapObject() : nullptr;
}

void GameHandlers::SetParent2Map(InMapParent type, engine::Transform* tran) {
  if (MH) MH->SetParent(type, tran);
}

void GameHandlers::SwitchFixed(bool bo) {
  if (MH) MH->SwitchFixed(bo);
}

void GameHandlers::RefreshTenFloor() {
  if (MH) MH->RefreshTenFloor();
}

void GameHandlers::RefreshAIData(const std::string& keyName, int level) {
  if (AH) AH->RefreshAIData(keyName, level);
}

std::vector<std::shared_ptr<MsgData>> GameHandlers::GetMsgDta() const {
  // The list is returned by value, but its entries are shared pointers: changing a message through
  // it changes the one others hold.
  return TipsH ? TipsH->GetMsgDta() : std::vector<std::shared_ptr<MsgData>>{};
}

void GameHandlers::PlayerMove(engine::Vector3 v3) {
  if (PH) PH->Move(v3);
}

// Null before the player handler exists, and callers should also expect whatever its own GetPlayer
// returns.
CharacterBase* GameHandlers::GetPlayer() const { return PH ? PH->GetPlayer() : nullptr; }

void GameHandlers::CloseArrow() {
  if (PH) PH->CloseArrow();
}

}  // namespace game
