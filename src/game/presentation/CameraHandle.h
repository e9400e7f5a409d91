// The camera rig: follows the builder in the close view, glides to the overview of the
// tower, shakes for earthquakes, and offers the camera operations of the tools service.
#pragma once

#include <functional>

#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Tween.h"
#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class CameraHandle {
 public:
  using Done = std::function<void()>;
  ~CameraHandle();

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll() {}
  void FixedUpdata() {}

  void SetCameraPos(engine::Vector3 pos);
  void SetCameraLocalPos(engine::Vector3 pos);
  void SetMandatoryStop();
  void SetMandatoryCamera(engine::Vector3 pos);
  void SetMandatoryCameraRota(engine::Vector3 euler);
  void SetMandatoryCameraLocalPos(engine::Vector3 pos);
  void AnimSetToPos(engine::Vector3 pos, float time, Done done = nullptr);
  void AnimSetToRota(engine::Vector3 euler, float time, Done done = nullptr);
  void AnimSetToPosRota(engine::Vector3 pos, float time, engine::Vector3 euler, Done done = nullptr);
  void AnimSetToLocalPosRota(engine::Vector3 pos, float time, engine::Vector3 euler, Done done = nullptr);
  void AnimSetToPos2(engine::Vector3 pos);
  void CameraShake(float range, float time);
  engine::Vector3 GetCameraPos() const;

  MessageType curPattern = MessageType::InHandlePattern;
  bool m_isMoveing = false;
  engine::Vector3 m_v3TargetPos{};

 private:
  void OnGameMessage(MessageType type, MessagePtr msg);
  engine::Transform* CameraTransform() const;
  void Keep(engine::Tween t);

  MainMono* Com = nullptr;
  engine::Tween m_tween;
  bool registered_ = false;
};

}  // namespace game
