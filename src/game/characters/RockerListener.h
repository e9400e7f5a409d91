// The on-screen joystick: a pointer going down moves the joystick base under it, dragging
// moves the knob (at most 100 pixels from where the touch began) and reports the offset as
// a walking direction (screen right is world +x, screen up is world +z); letting go puts
// everything back and reports the zero vector. Fed by the engine's primary pointer.
#pragma once

#include <functional>

#include "engine/input/Input.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace game {

class RockerListener final : public engine::Component {
 public:
  using Callback = std::function<void(float x, float y, float z)>;

  RockerListener() : Component(kUpdate) {}
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RockerListener>(); }

  // Finds "Panel/Rocker/OutImg" and its knob under node and keeps the callback.
  void Init(engine::Transform* node, Callback cb);

  // The pointer events, in screen pixels from the lower-left corner.
  void OnPointerDown(engine::Vector2 pos);
  void OnDrag(engine::Vector2 pos);
  void OnPointerUp(engine::Vector2 pos);

  // Reads the primary pointer each frame and turns it into the three events.
  void Update() override;
  // Neither a touch nor the keys drive it: a frame without input changes nothing.
  bool IdleUnseen() const override { return !down_ && !keysDriving_; }

  engine::Vector2 knobOffset() const { return m_move; }
  // WASD and the arrow keys walk the builder like the joystick does.
  void UpdateKeys(const engine::Input& input);
  float maxDistance = 100.0f;

 private:
  engine::GameObjectRef m_goClickOutImg, m_goClickInImg;
  engine::Vector3 OriginPos{};
  engine::Vector3 m_v2DefaultInPos{};
  engine::Vector3 m_v2DefaultOutPos{};
  engine::Vector2 clickPos{};
  engine::Vector2 m_move{};
  engine::Vector2 lastPointer_{};
  bool down_ = false;
  bool keysDriving_ = false;
  Callback callback;
};

}  // namespace game
