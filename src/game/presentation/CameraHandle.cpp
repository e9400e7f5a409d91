#include "game/presentation/CameraHandle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainMono.h"
#include "game/presentation/ToolsManager.h"

namespace game {

CameraHandle::~CameraHandle() {
  // The manager was handed this object's address in Init, so both registrations must go before the
  // object does. They are skipped if Init never ran or the manager is already gone.
  if (registered_ && MainManager::HasInstance()) {
    MainManager::Instance().UnregisterGameMessage(this, &CameraHandle::OnGameMessage);
    MainManager::Instance().UnregisterLateUpdate(this, &CameraHandle::FrameTower);
  }
}

void CameraHandle::SetCom(MainMono* com) {
  Com = com;
  engine::GameObject* cam = Com ? Com->m_mainCamera.Get() : nullptr;
  m_camMain = cam ? cam->GetComponent<engine::Camera>() : nullptr;
}

void CameraHandle::Init() {
  // Starts as the close view, so a first InHandlePattern message moves nothing; the camera first
  // glides on InLandscapePattern.
  curPattern = MessageType::InHandlePattern;
  MainManager::Instance().RegisterGameMessage(this, &CameraHandle::OnGameMessage);
  MainManager::Instance().RegisterLateUpdate(this, &CameraHandle::FrameTower);
  registered_ = true;
}

void CameraHandle::Track(engine::Tween tween) {
  if (!Moving()) {
    const engine::Transform* cam = CameraTransform();
    boxLo_ = boxHi_ = cam ? cam->localPosition() : engine::Vector3{};
    grow_ = 0;
    turnsRig_ = false;
    unbounded_ = false;
  }
  moving_.push_back(std::move(tween));
}

void CameraHandle::Include(engine::Vector3 local) {
  boxLo_ = {std::min(boxLo_.x, local.x), std::min(boxLo_.y, local.y), std::min(boxLo_.z, local.z)};
  boxHi_ = {std::max(boxHi_.x, local.x), std::max(boxHi_.y, local.y), std::max(boxHi_.z, local.z)};
}

void CameraHandle::Grow(float by) { grow_ += by; }

void CameraHandle::MovedInTheWorld() {
  // Its line runs in the world: the box in the rig's space holds it only while the rig
  // stands where it stood at the start. Nothing asks for such moves in a simulated run.
  unbounded_ = true;
}

void CameraHandle::Placed() {
  const engine::Transform* cam = CameraTransform();
  if (cam && Moving()) Include(cam->localPosition());
}

bool CameraHandle::Moving() {
  std::erase_if(moving_, [](const engine::Tween& t) { return !t.IsActive(); });
  return !moving_.empty();
}

CameraHandle::Heights CameraHandle::MovingHeights() {
  if (!Moving()) return {};
  const engine::Transform* cam = CameraTransform();
  const engine::GameObject* rigObject = Com ? Com->CamerRota.Get() : nullptr;
  const engine::Camera* main = engine::Camera::main();
  // The rig stands still in such frames (it follows the builder in drawn frames only);
  // another parent, or another camera as the main one, is not what the box covers.
  if (unbounded_ || !cam || !rigObject || cam->parent() != &rigObject->transform() || main != MainCamera()) return {false, false};
  const engine::Transform& rig = rigObject->transform();
  // Shakes add to whatever place they start from: the box of the rest, grown by them all
  // (and where the camera is, should it have been placed past the handle).
  const engine::Vector3 at = cam->localPosition();
  const engine::Vector3 boxLo{std::min(boxLo_.x - grow_, at.x), std::min(boxLo_.y - grow_, at.y), std::min(boxLo_.z - grow_, at.z)};
  const engine::Vector3 boxHi{std::max(boxHi_.x + grow_, at.x), std::max(boxHi_.y + grow_, at.y), std::max(boxHi_.z + grow_, at.z)};
  const engine::Vector3 origin = rig.TransformPoint({});
  const engine::Vector3 half = (boxHi - boxLo) * 0.5f;
  float centre = 0;
  float spread = 0;
  if (turnsRig_) {
    // A turning rig may swing the box any way round its origin.
    const engine::Vector3 far{std::max(std::fabs(boxLo.x), std::fabs(boxHi.x)), std::max(std::fabs(boxLo.y), std::fabs(boxHi.y)),
                              std::max(std::fabs(boxLo.z), std::fabs(boxHi.z))};
    const engine::Vector3 scale = rig.lossyScale();
    centre = origin.y;
    spread = far.Length() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  } else {
    // The rig's fixed turn and scale: how far up each local axis goes.
    centre = rig.TransformPoint((boxLo + boxHi) * 0.5f).y;
    spread = std::fabs(rig.TransformPoint({1, 0, 0}).y - origin.y) * half.x + std::fabs(rig.TransformPoint({0, 1, 0}).y - origin.y) * half.y +
             std::fabs(rig.TransformPoint({0, 0, 1}).y - origin.y) * half.z;
  }
  // Room for the rounding of the world place.
  const float margin = 1e-5f * (std::fabs(centre) + spread + half.Length()) + 1e-4f;
  return {false, true, centre - spread - margin, centre + spread + margin};
}

engine::Camera* CameraHandle::MainCamera() const { return m_camMain.Get(); }

engine::Transform* CameraHandle::CameraTransform() const {
  if (engine::Camera* c = MainCamera()) return &c->transform();
  // Without a Camera component the object's own transform is still returned, so placements and
  // moves work while lens settings do nothing.
  engine::GameObject* cam = Com ? Com->m_mainCamera.Get() : nullptr;
  return cam ? &cam->transform() : nullptr;
}

void CameraHandle::OnGameMessage(MessageType type, MessagePtr) {
  if (type != MessageType::InHandlePattern && type != MessageType::InLandscapePattern) return;
  // The touch handler repeats the message every frame of a gesture: only the first counts.
  if (type == curPattern || m_isMoveing) return;
  engine::Transform* cam = CameraTransform();
  if (!cam) return;
  engine::Tweens& tweens = engine::Engine::Get().tweens();
  curPattern = type;
  engine::Log::Info(type == MessageType::InHandlePattern ? "镜头:近景" : "镜头:总览");
  if (type == MessageType::InHandlePattern) {
    StartMove(tweens.LocalMove(*cam, CommonHandle::CameraOffsetHandle, 0.5f).SetEase(engine::Ease::Linear), nullptr,
              CommonHandle::CameraOffsetHandle);
    if (engine::GameObject* rig = Com ? Com->CamerRota.Get() : nullptr) {
      Track(tweens.LocalRotate(rig->transform(), engine::Quaternion::Identity(), 0.5f));
      turnsRig_ = true;
    }
  } else {
    StartMove(tweens.LocalMove(*cam, CommonHandle::CameraOffsetLock, 0.5f).SetEase(engine::Ease::Linear), nullptr,
              CommonHandle::CameraOffsetLock);
  }
}

void CameraHandle::FrameTower() {
  // The framing is for the eye only and is worked out afresh from the camera's place on the
  // first drawn frame.
  if (!engine::Engine::Get().drawing()) return;
  engine::Transform* cam = CameraTransform();
  if (!cam) return;
  engine::Camera* camera = MainCamera();
  // 0 at the close offset, 1 at the overview's, in between while the camera glides between
  // them on the rig; a shake of the close view stays below the threshold. A camera placed
  // elsewhere (another parent, a position set through the tools service) is left alone.
  const engine::Vector3 a = CommonHandle::CameraOffsetHandle;
  const engine::Vector3 ab = CommonHandle::CameraOffsetLock - a;
  const engine::Vector3 p = cam->localPosition();
  const float along = std::clamp(engine::Vector3::Dot(p - a, ab) / ab.SqrLength(), 0.0f, 1.0f);
  const bool onRig = Com && Com->CamerRota && cam->parent() == &Com->CamerRota->transform();
  const bool onPath = engine::Vector3::Distance(p, a + ab * along) < 4.0f;
  const float k = onRig && onPath ? std::clamp((along - 0.06f) / 0.88f, 0.0f, 1.0f) : 0.0f;
  if (k <= 0) {
    if (framing_) {
      cam->SetLocalRotation(closeRotation_);
      if (camera) camera->fieldOfView = closeFieldOfView_;
      framing_ = false;
    }
    return;
  }
  if (!framing_) {
    closeRotation_ = cam->localRotation();
    closeFieldOfView_ = camera ? camera->fieldOfView : 60;
    framing_ = true;
  }
  const float height = CommonHandle::SingleFloorHeight * static_cast<float>(std::max(1, MainManager::Instance().GetLevel()));
  // The tower's middle a little above the screen's, so its foot stays clear of the joystick;
  // a tower too tall to take in whole keeps its roof, where the work is, in sight.
  const engine::Vector3 from = cam->position();
  const float reach = engine::Vector3{7.5f - from.x, 0, 5.5f - from.z}.Length();
  float aimY = std::max(0.42f * height, height + 8.0f - 0.75f * reach);
  const float need = 2.0f * std::atan((0.62f * height + 8.0f) / std::max((engine::Vector3{7.5f, aimY, 5.5f} - from).Length(), 1.0f)) *
                     engine::mathf::kRad2Deg;
  const float fov = std::clamp(need, closeFieldOfView_, 80.0f);
  // The roof stays below the HUD's counters and buttons along the top of the screen: seen
  // from the camera it may rise at most kRoofRise of the half view above the aim.
  constexpr float kRoofRise = 0.22f;
  const float flat = std::max(reach, 1.0f);
  const float roofUp = std::atan2(height - from.y, flat);
  const float allowed = std::atan(kRoofRise * std::tan(0.5f * fov * engine::mathf::kDeg2Rad));
  if (roofUp - std::atan2(aimY - from.y, flat) > allowed) aimY = from.y + flat * std::tan(roofUp - allowed);
  const engine::Vector3 to = engine::Vector3{7.5f, aimY, 5.5f} - from;
  const engine::Quaternion close = (cam->parent() ? cam->parent()->rotation() : engine::Quaternion::Identity()) * closeRotation_;
  cam->SetRotation(engine::Quaternion::Slerp(close, engine::Quaternion::LookRotation(to), k));
  if (camera) camera->fieldOfView = closeFieldOfView_ + (fov - closeFieldOfView_) * k;
}

void CameraHandle::StartMove(engine::Tween tween, Done done, std::optional<engine::Vector3> to) {
  m_isMoveing = true;
  tweener = tween;
  Track(tween);
  if (to) Include(*to);
  tweener.OnComplete([this, alive = life_.watch(), done = std::move(done)] {
    if (!alive) return;
    m_isMoveing = false;
    if (done) done();
  });
}

void CameraHandle::SetCameraPos(engine::Vector3 pos) {
  if (auto* t = CameraTransform()) t->SetPosition(pos);
  Placed();
}

void CameraHandle::SetCameraLocalPos(engine::Vector3 pos) {
  if (auto* t = CameraTransform()) t->SetLocalPosition(pos);
  Placed();
}

void CameraHandle::SetMandatoryStop() {
  // Killed rather than paused: a paused tween would wait in the list for ever.
  tweener.Kill();
  tweener = {};
  // Cleared by hand so that new moves are accepted at once, without relying on the completion
  // handler of the killed tween.
  m_isMoveing = false;
}

void CameraHandle::SetMandatoryCamera(engine::Vector3 pos) {
  // The stop comes first; a move left running would write its own position over this one.
  SetMandatoryStop();
  SetCameraPos(pos);
}

void CameraHandle::SetMandatoryCameraRota(engine::Vector3 euler) {
  SetMandatoryStop();
  if (auto* t = CameraTransform()) t->SetEulerAngles(euler);
}

void CameraHandle::SetMandatoryCameraLocalPos(engine::Vector3 pos) {
  SetMandatoryStop();
  SetCameraLocalPos(pos);
}

void CameraHandle::AnimSetToPos(engine::Vector3 pos, float time, Done done) {
  auto* t = CameraTransform();
  if (!t || m_isMoveing) return;
  StartMove(engine::Engine::Get().tweens().Move(*t, pos, time), std::move(done), std::nullopt);
  MovedInTheWorld();
}

void CameraHandle::AnimSetToRota(engine::Vector3 euler, float time, Done done) {
  auto* t = CameraTransform();
  if (!t || m_isMoveing) return;
  StartMove(engine::Engine::Get().tweens().Rotate(*t, engine::Quaternion::Euler(euler), time).SetEase(engine::Ease::Linear),
            std::move(done), std::nullopt);
}

void CameraHandle::AnimSetToPosRota(engine::Vector3 pos, float time, engine::Vector3 euler, Done done) {
  auto* t = CameraTransform();
  if (!t || m_isMoveing) return;
  engine::Tweens& tweens = engine::Engine::Get().tweens();
  Track(tweens.Rotate(*t, engine::Quaternion::Euler(euler), time));
  StartMove(tweens.Move(*t, pos, time), std::move(done), std::nullopt);
  MovedInTheWorld();
}

void CameraHandle::AnimSetToLocalPosRota(engine::Vector3 pos, float time, engine::Vector3 euler, Done done) {
  auto* t = CameraTransform();
  if (!t || m_isMoveing) return;
  engine::Tweens& tweens = engine::Engine::Get().tweens();
  Track(tweens.LocalRotate(*t, engine::Quaternion::Euler(euler), time));
  StartMove(tweens.LocalMove(*t, pos, time), std::move(done), pos);
}

void CameraHandle::AnimSetToPos2(engine::Vector3 pos) {
  m_v3TargetPos = pos;
  if (auto* t = CameraTransform()) t->SetPosition(engine::Vector3::Lerp(t->position(), pos, 0.05f));
  Placed();
}

void CameraHandle::AnimSetToPosSlow(engine::Vector3 pos) {
  m_v3TargetPos = pos;
  if (auto* t = CameraTransform()) t->SetPosition(engine::Vector3::Lerp(t->position(), pos, 0.005f));
  Placed();
}

void CameraHandle::SetFieldOfView(float degrees, float time) {
  engine::Camera* c = MainCamera();
  if (!c || c->fieldOfView == degrees) return;
  // The tween can outlast the camera, so its callbacks hold a checked reference instead of the raw
  // pointer.
  const engine::Ref<engine::Camera> ref(c);
  engine::Engine::Get()
      .tweens()
      .Number(c->fieldOfView, degrees, time,
              [ref](float v) {
                if (ref) ref->fieldOfView = v;
              })
      .OnComplete([ref, degrees] {
        if (ref) ref->fieldOfView = degrees;
      });
}

void CameraHandle::SetMandatoryFieldOfView(float degrees) {
  if (engine::Camera* c = MainCamera()) c->fieldOfView = degrees;
}

float CameraHandle::GetFieldOfView() const {
  const engine::Camera* c = MainCamera();
  // 0 stands for no camera.
  return c ? c->fieldOfView : 0.0f;
}

engine::Vector3 CameraHandle::GetCameraPos() const {
  auto* t = CameraTransform();
  return t ? t->position() : engine::Vector3{};
}

void CameraHandle::ThirdPersonCameraRota(engine::Vector3 delta) {
  auto* t = CameraTransform();
  if (!t) return;
  const engine::Vector3 e = t->localEulerAngles();
  // Euler angles come back in 0..360; a slight downward look reads as a small positive pitch.
  const float current = e.x > 180 ? e.x - 360 : e.x;
  const float pitch = std::clamp(current + delta.x, 0.0f, 33.0f);
  if (tweener.IsPlaying()) tweener.Kill();
  tweener = engine::Engine::Get().tweens().LocalRotate(*t, engine::Quaternion::Euler({pitch, 0, e.z}), 0.15f).SetEase(engine::Ease::Linear);
  Track(tweener);
}

void CameraHandle::SetCameraDepth(float depth) {
  if (engine::Camera* c = MainCamera()) c->depth = depth;
}

void CameraHandle::SetCameraParent(engine::Transform* parent) {
  if (engine::Camera* c = MainCamera()) c->transform().SetParent(parent, true);
  Placed();
}

void CameraHandle::SwitchCameraEnable(bool on) {
  if (engine::Camera* c = MainCamera()) c->SetEnabled(on);
}

void CameraHandle::SetCamProjection(bool orthographic) {
  if (engine::Camera* c = MainCamera()) c->orthographic = orthographic;
}

void CameraHandle::SetClearFlags(engine::CameraClearFlags flags) {
  if (engine::Camera* c = MainCamera()) c->clearFlags = flags;
}

void CameraHandle::SetCamOrthographicSize(float size) {
  if (engine::Camera* c = MainCamera()) c->orthographicSize = size;
}

void CameraHandle::AnimSetCamOrthographicSize(float size, float time) {
  engine::Camera* c = MainCamera();
  if (!c) return;
  const engine::Ref<engine::Camera> ref(c);
  ToolsManager::Instance().NumChange(c->orthographicSize, size, time, [ref](float v) {
    if (ref) ref->orthographicSize = v;
  });
}

void CameraHandle::SetDefault() {
  if (auto* t = CameraTransform()) t->SetPositionAndRotation({0, 0, -10}, engine::Quaternion::Identity());
  Placed();
}

void CameraHandle::SetCameraBgColor(engine::Color color) {
  if (engine::Camera* c = MainCamera()) c->backgroundColor = color;
}

void CameraHandle::SetCameraBgColorByIndex(int n) {
  // A number below 1 or past the end leaves the colour unchanged, and an empty list turns away
  // every number.
  if (!Com || n < 1 || static_cast<std::size_t>(n) > Com->defaultHouseBgColor.size()) return;
  SetCameraBgColor(Com->defaultHouseBgColor[static_cast<std::size_t>(n - 1)]);
}

void CameraHandle::CameraShake(float range, float time) {
  tweener.Kill();
  m_isMoveing = false;
  auto* t = CameraTransform();
  if (!t) return;
  tweener = engine::Engine::Get().tweens().ShakePosition(*t, time, range, 10);
  // Each axis of its offset stays within the range.
  Track(tweener);
  Grow(std::fabs(range));
}

}  // namespace game
