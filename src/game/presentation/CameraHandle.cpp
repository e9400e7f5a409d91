#include "game/presentation/CameraHandle.h"

#include "engine/core/Engine.h"
#include "game/core/MainMono.h"

namespace game {

CameraHandle::~CameraHandle() {
  if (registered_ && MainManager::HasInstance()) {
    MainManager::Instance().UnregisterGameMessage(this, &CameraHandle::OnGameMessage);
  }
}

void CameraHandle::Init() {
  curPattern = MessageType::InHandlePattern;
  MainManager::Instance().RegisterGameMessage(this, &CameraHandle::OnGameMessage);
  registered_ = true;
}

void CameraHandle::OnGameMessage(MessageType type, MessagePtr) {
  if (type == MessageType::InHandlePattern || type == MessageType::InLandscapePattern) curPattern = type;
}

engine::Transform* CameraHandle::CameraTransform() const {
  if (!Com) return nullptr;
  engine::GameObject* cam = Com->m_mainCamera.Get();
  return cam ? &cam->transform() : nullptr;
}

void CameraHandle::Keep(engine::Tween t) {
  m_tween = std::move(t);
  m_isMoveing = true;
}

void CameraHandle::SetCameraPos(engine::Vector3 pos) {
  if (auto* t = CameraTransform()) t->SetPosition(pos);
}

void CameraHandle::SetCameraLocalPos(engine::Vector3 pos) {
  if (auto* t = CameraTransform()) t->SetLocalPosition(pos);
}

void CameraHandle::SetMandatoryStop() {
  m_tween.Pause();
  m_tween = {};
  m_isMoveing = false;
}

void CameraHandle::SetMandatoryCamera(engine::Vector3 pos) {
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
  if (!t) return;
  Keep(engine::Engine::Get().tweens().Move(*t, pos, time).OnComplete([this, done] {
    m_isMoveing = false;
    if (done) done();
  }));
}

void CameraHandle::AnimSetToRota(engine::Vector3 euler, float time, Done done) {
  auto* t = CameraTransform();
  if (!t) return;
  engine::Engine::Get().tweens().Rotate(*t, engine::Quaternion::Euler(euler), time).SetEase(engine::Ease::Linear).OnComplete(
      [done] {
        if (done) done();
      });
}

void CameraHandle::AnimSetToPosRota(engine::Vector3 pos, float time, engine::Vector3 euler, Done done) {
  auto* t = CameraTransform();
  if (!t) return;
  engine::Engine::Get().tweens().Rotate(*t, engine::Quaternion::Euler(euler), time);
  AnimSetToPos(pos, time, std::move(done));
}

void CameraHandle::AnimSetToLocalPosRota(engine::Vector3 pos, float time, engine::Vector3 euler, Done done) {
  auto* t = CameraTransform();
  if (!t) return;
  engine::Tweens& tw = engine::Engine::Get().tweens();
  tw.LocalRotate(*t, engine::Quaternion::Euler(euler), time);
  Keep(tw.LocalMove(*t, pos, time).OnComplete([this, done] {
    m_isMoveing = false;
    if (done) done();
  }));
}

void CameraHandle::AnimSetToPos2(engine::Vector3 pos) {
  m_v3TargetPos = pos;
  if (auto* t = CameraTransform()) t->SetPosition(engine::Vector3::Lerp(t->position(), pos, 0.05f));
}

void CameraHandle::CameraShake(float range, float time) {
  if (auto* t = CameraTransform()) engine::Engine::Get().tweens().ShakePosition(*t, time, range);
}

engine::Vector3 CameraHandle::GetCameraPos() const {
  auto* t = CameraTransform();
  return t ? t->position() : engine::Vector3{};
}

}  // namespace game
