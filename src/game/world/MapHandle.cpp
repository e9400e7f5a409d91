/*
 * Turns hub callbacks into work on the map, the construction floor and the staircase. Init
 * subscribes; the Start step then creates the three parts, and late updates have the map build
 * floors around the main camera's height. Finished floors come in as messages carrying the new
 * level. Until Start the forwarding calls do nothing, as each tests its part first.
 */
#include "game/world/MapHandle.h"

#include "engine/core/Countdown.h"
#include "engine/render/Camera.h"
#include "game/presentation/CameraHandle.h"
#include "game/presentation/ToolsManager.h"

namespace game {

// Stops a skip before a frame whose late update would build floors around the camera.
class MapHandle::CameraGuard final : public engine::Countdown {
 public:
  CameraGuard(CameraHandle& camera, const SingleMap& map) : camera_(camera), alive_(camera.watch()), map_(map) {}
  // All or nothing: the full count lets the whole batch be skipped, while 0 forbids it when the
  // camera's heights are unknown or their range from lo to hi needs new floors.
  std::size_t QuietFrames(const engine::FrameSteps& steps) const override {
    // Gone, the handle moves the camera no more.
    if (!alive_) return steps.size();
    const CameraHandle::Heights h = camera_.UnseenHeights();
    if (h.still) return steps.size();
    return h.known && map_.BuildsNothingWithin(h.lo, h.hi) ? steps.size() : 0;
  }
  void SkipFrames(const engine::FrameSteps&, std::size_t) override {}

 private:
  CameraHandle& camera_;
  // The camera handle is not owned here, so camera_ may be used only after this check.
  engine::LifeToken::Watch alive_;
  const SingleMap& map_;
};

MapHandle::MapHandle() = default;
// cameraGuard_ is declared before Map and would outlive it in member destruction, still holding a
// reference to it; RemoveAtAll drops the guard first.
MapHandle::~MapHandle() { RemoveAtAll(); }

void MapHandle::Init() {
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &MapHandle::OnGameStep);
  hub.RegisterGameMessage(this, &MapHandle::OnGameMessage);
  hub.RegisterLateUpdate(this, &MapHandle::OnLateUpdate);
  registered_ = true;
}

void MapHandle::RemoveAtAll() {
  UnguardCamera();
  // The camera is released above this test, so that happens even when the hub is already gone.
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &MapHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &MapHandle::OnGameMessage);
  hub.UnregisterLateUpdate(this, &MapHandle::OnLateUpdate);
  registered_ = false;
}

void MapHandle::OnGameStep(GameStep step) {
  // A repeated Start keeps the standing tower.
  if (step != GameStep::Start || Map) return;
  Map = std::make_unique<SingleMap>();
  Map->Create();
  GuardCamera();
  Floor = std::make_unique<SingleFloor>();
  Floor->Create();
  Stairs = std::make_unique<SingleStairs>();
}

void MapHandle::OnLateUpdate() {
  // The tower is built where the camera looks, once the camera has moved this frame.
  if (!Map) return;
  if (const engine::Camera* cam = engine::Camera::main()) Map->ShowAround(cam->transform().position().y);
}

void MapHandle::GuardCamera() {
  CameraHandle* camera = ToolsManager::HasInstance() ? ToolsManager::Instance().GetCameraHandle() : nullptr;
  engine::Camera* cam = camera ? camera->MainCamera() : nullptr;
  if (!cam || !Map) return;
  cameraGuard_ = std::make_unique<CameraGuard>(*camera, *Map);
  guarded_ = cam;
  // From here the guard answers for the map's reads in unseen frames; UnguardCamera sets the flag
  // back.
  cam->placeReadUnseen = false;
}

void MapHandle::UnguardCamera() {
  if (engine::Camera* cam = guarded_.Get()) cam->placeReadUnseen = true;
  guarded_ = nullptr;
  cameraGuard_.reset();
}

void MapHandle::OnGameMessage(MessageType type, MessagePtr msg) {
  switch (type) {
    case MessageType::Fixed:
      MainManager::Instance().SwitchFixed(false);
      break;
    case MessageType::Upgread:
      if (msg) GrowOne(msg->num);
      break;
    case MessageType::UpgreadTen:
      if (msg) CreateTen(msg->num);
      break;
    default:
      break;
  }
}

void MapHandle::GrowOne(int level) {
  if (!Map) return;
  Map->CreateFloorComplete(level);
  Map->RefreshAdvertising(level);
}

void MapHandle::CreateTen(int level) {
  // The level is the last of the ten: 30 grows floors 21 to 30, lowest first.
  for (int l = level - 9; l <= level; ++l) GrowOne(l);
}

void MapHandle::TriBrick(engine::GameObject* PlayerBirck, engine::GameObject* floorBrick) {
  if (Floor) Floor->TriBrick(PlayerBirck, floorBrick);
}

void MapHandle::InStairs(CharacterBase* chara, bool GoUp, bool superSpeed, std::function<void()> complete) {
  // Before the staircase exists, complete is dropped without being called.
  if (Stairs) Stairs->InStairs(chara, GoUp, superSpeed, std::move(complete));
}

void MapHandle::CountScience(const std::string& keyName, int level) {
  if (Map) Map->CountScience(keyName, level);
}

void MapHandle::SetParent(InMapParent type, engine::Transform* tran) {
  if (Map) Map->SetParent(type, tran);
}

void MapHandle::SwitchFixed(bool bo) {
  if (Map) Map->SwitchFixed(bo);
}

void MapHandle::RefreshTenFloor() {
  // The floor adds ten levels and sends UpgreadTen, which returns through OnGameMessage to
  // CreateTen.
  if (Floor) Floor->RefreshTenFloor();
}

}  // namespace game
