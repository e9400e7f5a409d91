// The camera rig: the main camera hangs under the frame driver's rig node, which follows
// the builder; its local position is the offset from the builder. The handle glides that
// offset between the close view and the overview when the hub announces them, shakes the
// camera for earthquakes, and offers placements and lens settings through the tools service.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/math/Vector.h"
#include "engine/render/Camera.h"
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

  void SetCom(MainMono* com);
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
  void AnimSetToPosSlow(engine::Vector3 pos);
  void SetFieldOfView(float degrees, float time);
  void SetMandatoryFieldOfView(float degrees);
  float GetFieldOfView() const;
  engine::Vector3 GetCameraPos() const;
  void ThirdPersonCameraRota(engine::Vector3 delta);
  void SetCameraDepth(float depth);
  void SetCameraParent(engine::Transform* parent);
  void SwitchCameraEnable(bool on);
  void SetCamProjection(bool orthographic);
  void SetClearFlags(engine::CameraClearFlags flags);
  void SetCamOrthographicSize(float size);
  void AnimSetCamOrthographicSize(float size, float time);
  void SetDefault();
  void SetCameraBgColor(engine::Color color);
  // Background colour number n (1-based) of the frame driver's list, when it has one.
  void SetCameraBgColorByIndex(int n);
  void CameraShake(float range, float time);
  // Simulated runs: the heights the camera can take before its moves end, for what reads
  // its place in frames nobody sees. `still` when nothing moves it; not `known` when no
  // bound is (another parent, another camera as the main one).
  struct Heights {
    bool still = true;
    bool known = true;
    float lo = 0, hi = 0;
  };
  Heights UnseenHeights() { return moving_.empty() ? Heights{} : MovingHeights(); }
  engine::Camera* MainCamera() const;
  engine::LifeToken::Watch watch() const { return life_.watch(); }

  MessageType curPattern = MessageType::InHandlePattern;
  bool m_isMoveing = false;
  engine::Vector3 m_v3TargetPos{0, 10, 0};

 private:
  void OnGameMessage(MessageType type, MessagePtr msg);
  engine::Transform* CameraTransform() const;
  // Starts an animated move unless one is running; keeps it and clears the flag at its end.
  void StartMove(engine::Tween tween, Done done, std::optional<engine::Vector3> to);
  // After the frame's moves: away from the builder (the overview) the camera turns to the
  // tower and widens its view to take it in whole.
  void FrameTower();

  // Every tween that moves or turns the camera or its rig is tracked while it plays, with
  // a box in the rig's space that the camera's place stays in meanwhile: a move's end
  // widens it (the move runs on a line from a place in it), each shake grows it by its
  // strength, and a turn of the rig may swing it round.
  void Track(engine::Tween tween);
  void Include(engine::Vector3 local);
  void Grow(float by);
  // After the camera was placed directly.
  void Placed();
  void MovedInTheWorld();
  bool Moving();
  Heights MovingHeights();

  MainMono* Com = nullptr;
  engine::Ref<engine::Camera> m_camMain;
  engine::Tween tweener;
  bool registered_ = false;
  bool framing_ = false;
  engine::Quaternion closeRotation_;
  float closeFieldOfView_ = 60;
  std::vector<engine::Tween> moving_;  // the tracked tweens, while any plays
  engine::Vector3 boxLo_, boxHi_;
  float grow_ = 0;
  bool turnsRig_ = false;
  bool unbounded_ = false;
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
