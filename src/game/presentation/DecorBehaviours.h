// Small behaviours that designers put on decorative scene objects: a walk along target
// points, and three kinds of steady spin.
#pragma once

#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace game {

// Moves the object from target to target at `Speed` seconds per unit of distance.
class AnimMoveTarget final : public engine::ComponentOf<AnimMoveTarget> {
 public:
  AnimMoveTarget() : ComponentOf(kUpdate) {}
  std::vector<engine::GameObjectRef> TargetList;
  bool Loop = true;
  float Speed = 1;
  int curIndex = -1;
  engine::GameObjectRef curTarget;

  void Start() override;
  void GoNextPoint();
  void CopySettingsFrom(const AnimMoveTarget& o) {
    TargetList = o.TargetList;
    Loop = o.Loop;
    Speed = o.Speed;
  }
};

// Turns about the world Y axis at 100 degrees per second.
class Rotate final : public engine::ComponentOf<Rotate> {
 public:
  Rotate() : ComponentOf(kUpdate) {}
  engine::Vector3 angle{};
  void Start() override;
  void Update() override;
  void CopySettingsFrom(const Rotate& o) { angle = o.angle; }
};

// Turns about its own Y axis by `angle` degrees every frame.
class RotaMySelf final : public engine::ComponentOf<RotaMySelf> {
 public:
  RotaMySelf() : ComponentOf(kUpdate) {}
  float angle = 0;
  void Update() override;
  void CopySettingsFrom(const RotaMySelf& o) { angle = o.angle; }
};

// Tumbles about its own axes by a random amount per frame drawn when it starts.
class RoteMySelfMono final : public engine::ComponentOf<RoteMySelfMono> {
 public:
  RoteMySelfMono() : ComponentOf(kUpdate) {}
  engine::Vector3 rota{};
  void Start() override;
  void Update() override;
  void CopySettingsFrom(const RoteMySelfMono& o) { rota = o.rota; }
};

}  // namespace game
