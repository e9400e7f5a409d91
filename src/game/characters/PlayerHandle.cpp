/*
 * Hooks the player's figure into the hub's callbacks. Init subscribes to game steps and messages,
 * and the first Start step creates the figure and adds the two frame callbacks, so neither runs
 * before there is a figure to use. Messages choose whether Move passes input on and report new
 * levels. Update then makes the camera rig and arrow follow the position the walk produced, and
 * RemoveAtAll undoes the subscriptions.
 */
#include "game/characters/PlayerHandle.h"

#include "engine/core/Engine.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/presentation/ToolsManager.h"

namespace game {

PlayerHandle::~PlayerHandle() { RemoveAtAll(); }

void PlayerHandle::Init() {
  chara = std::make_unique<CharacterPlayer>();
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &PlayerHandle::OnGameStep);
  hub.RegisterGameMessage(this, &PlayerHandle::OnGameMessage);
  registered_ = true;
  curPattern = MessageType::InHandlePattern;
}

void PlayerHandle::RemoveAtAll() {
  // Returns early on a second call, such as the destructor's after an explicit removal, and when
  // the hub is already gone at shutdown.
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &PlayerHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &PlayerHandle::OnGameMessage);
  if (updating_) {
    hub.UnregisterUpdate(this, &PlayerHandle::Update);
    hub.UnregisterFixedUpdate(this, &PlayerHandle::FixedUpdate);
  }
  registered_ = false;
  updating_ = false;
}

void PlayerHandle::OnGameStep(GameStep step) {
  CurStep = step;
  // Later Start steps still update CurStep but create no second figure.
  if (step != GameStep::Start || spawned_) return;
  spawned_ = true;
  chara->CreateCharacter();
  ToolsManager& tools = ToolsManager::Instance();
  tools.SetCameraLocalPos(CommonHandle::CameraOffsetHandle);
  MainManager::Instance().RegisterUpdate(this, &PlayerHandle::Update);
  MainManager::Instance().RegisterFixedUpdate(this, &PlayerHandle::FixedUpdate);
  // From here on Move may register the fixed step, and RemoveAtAll knows it has frame callbacks to
  // take back.
  updating_ = true;
  tools.DelayCall(0.1f, [this, alive = life_.watch()] {
    if (!alive) return;
    if (engine::Engine::Get().store().GetInt("Guidance") == 0) CreateArrow();
  });
}

void PlayerHandle::OnGameMessage(MessageType type, MessagePtr msg) {
  switch (type) {
    case MessageType::Upgread:
    case MessageType::UpgreadTen:
      if (msg) FloorChanged(msg->num);
      break;
    case MessageType::InHandlePattern:
    case MessageType::InLandscapePattern:
      curPattern = type;
      break;
    default:
      break;
  }
}

void PlayerHandle::FloorChanged(int level) {
  chara->UpgreadFloor(level);
  engine::KeyValueStore& store = engine::Engine::Get().store();
  // Storing 2 makes the panel open once: at level 5 with a stored 1 it opens, at level 6 the
  // stored 2 fails the test.
  if (level > 4 && store.GetInt("Guidance") <= 1) {
    store.SetInt("Guidance", 2);
    MainManager::Instance().SeedUi(UiMessageType::OpenPanel, UiMessage("PanelGuidance"));
  }
}

void PlayerHandle::Move(engine::Vector3 v) {
  if (curPattern != MessageType::InHandlePattern) return;
  chara->Move(v);
  // The walk check listens to the fixed steps only while he walks: a standing builder
  // leaves the frames of a simulated run free to be skipped.
  if (updating_ && chara->WalkChecked()) MainManager::Instance().RegisterFixedUpdate(this, &PlayerHandle::FixedUpdate);
}

void PlayerHandle::FixedUpdate() {
  chara->KeepInWalkArea(engine::Engine::Get().time().fixedDeltaTime);
  // Checked after the clamp, so the last step of a walk is still held inside the area; Move
  // registers this callback again.
  if (!chara->WalkChecked()) MainManager::Instance().UnregisterFixedUpdate(this, &PlayerHandle::FixedUpdate);
}

void PlayerHandle::Update() {
  // The camera rig and the guidance arrow are for the eye only; they catch up on the first
  // drawn frame.
  if (!engine::Engine::Get().drawing()) return;
  const engine::Vector3 pos = chara->GetPos();
  if (Com && Com->CamerRota) {
    engine::Transform& rig = Com->CamerRota->transform();
    if (!(rig.position() == pos)) rig.SetPosition(pos);
  }
  engine::GameObject* arrow = m_tranArrow.Get();
  if (!arrow) return;
  engine::Vector3 target;
  if (MainManager::Instance().GetLevel() > 0) {
    target = CommonHandle::GetStorePoint;
  } else {
    // At level 0 the arrow leads to the bricks while he carries none, then to the stairs.
    target = chara->BoxCount() == 0 ? MainManager::Instance().GetBrickPointPos() : MainManager::Instance().GetFloorStairsPos();
  }
  // Turning the arrow again is only needed when the builder or the target moved.
  const engine::Quaternion facing = chara->GetTran()->rotation();
  // The arrow hangs under the figure's transform, so turning on the spot swings it off target even
  // when both positions are unchanged.
  if (pos == arrowFrom_ && target == arrowTo_ && facing == arrowFacing_) return;
  arrowFrom_ = pos;
  arrowTo_ = target;
  arrowFacing_ = facing;
  arrow->transform().LookAt(target);
}

void PlayerHandle::CreateArrow() {
  engine::Transform* tran = chara->GetTran();
  if (!tran || m_tranArrow) return;
  engine::GameObject* arrow = ToolsManager::Instance().ResourcesLoad("Player/GuidanceArrow", {}, engine::Quaternion::Identity(), tran);
  if (!arrow) return;
  arrow->transform().SetLocalPosition({});
  m_tranArrow = arrow;
  // No real position equals 1e30, so the first drawn Update cannot return early and aims the new
  // arrow.
  arrowFrom_ = arrowTo_ = {1e30f, 0, 0};
}

void PlayerHandle::CloseArrow() {
  if (engine::GameObject* a = m_tranArrow.Get()) ToolsManager::Instance().DestroyObj(a);
  // An empty reference lets CreateArrow make a new arrow later.
  m_tranArrow.Reset();
}

}  // namespace game
