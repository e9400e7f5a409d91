/*
 * Turns the primary pointer, or the keys when no touch is active, into one walking callback.
 * Update detects press, drag and release by polling and calls the matching handler, then lets
 * UpdateKeys run. The press position is both the drag's origin and the new place of the joystick
 * base, so the knob's local offset is also the reported direction. Init must come first, as it
 * finds the nodes and stores the callback.
 */
#include "game/characters/RockerListener.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/core/MainManager.h"

namespace game {

void RockerListener::Init(engine::Transform* node, Callback cb) {
  maxDistance = 100.0f;
  callback = std::move(cb);
  if (!node) return;
  if (engine::Transform* out = node->Find("Panel/Rocker/OutImg")) {
    m_goClickOutImg = &out->gameObject();
    OriginPos = out->localPosition();
    m_v2DefaultInPos = OriginPos;
    if (engine::Transform* in = out->Find("ClickInImg")) {
      m_goClickInImg = &in->gameObject();
      m_v2DefaultOutPos = in->localPosition();
    }
  }
}

void RockerListener::OnPointerDown(engine::Vector2 pos) {
  m_v2DefaultInPos = {pos.x, pos.y, 0};
  if (engine::GameObject* out = m_goClickOutImg.Get()) out->transform().SetLocalPosition(m_v2DefaultInPos);
  // The knob's resting place is read at the press, before a drag moves it, so that OnPointerUp can
  // restore it.
  if (engine::GameObject* in = m_goClickInImg.Get()) m_v2DefaultOutPos = in->transform().localPosition();
  clickPos = pos;
}

void RockerListener::OnDrag(engine::Vector2 pos) {
  const engine::Vector2 d = pos - clickPos;
  const float len = d.Length();
  // Beyond the limit the offset is shortened but keeps its direction. A press at (200, 200)
  // dragged to (500, 600) has length 500, so it is scaled by 0.2: the knob goes to (260, 280) and
  // (60, 0, 80) is reported.
  const engine::Vector2 knob = len >= maxDistance ? clickPos + d * (maxDistance / len) : pos;
  const engine::Vector3 local{knob.x - m_v2DefaultInPos.x, knob.y - m_v2DefaultInPos.y, 0};
  if (engine::GameObject* in = m_goClickInImg.Get()) in->transform().SetLocalPosition(local);
  m_move = {local.x, local.y};
  if (callback) callback(m_move.x, 0, m_move.y);
}

void RockerListener::OnPointerUp(engine::Vector2) {
  if (engine::GameObject* out = m_goClickOutImg.Get()) out->transform().SetLocalPosition(OriginPos);
  engine::Vector3 knob = m_v2DefaultOutPos;
  if (engine::GameObject* in = m_goClickInImg.Get()) {
    in->transform().SetLocalPosition(m_v2DefaultOutPos);
    knob = in->transform().localPosition();
  }
  m_move = {knob.x, knob.y};
  if (callback) callback(0, 0, 0);
}

void RockerListener::Update() {
  const engine::Input& input = engine::Engine::Get().input();
  const engine::Vector2 p = input.mousePosition();
  // A press on a widget never sets down_, so dragging off that widget does not steer.
  if (input.GetMouseButtonDown(0) && !input.pointerOverUi()) {
    down_ = true;
    lastPointer_ = p;
    OnPointerDown(p);
  } else if (down_ && input.GetMouseButton(0)) {
    if (!(p == lastPointer_)) {
      lastPointer_ = p;
      OnDrag(p);
    }
  }
  // Not an else branch: a press and release within one frame must still end. Testing for a button
  // that is no longer held also ends a touch whose release was not seen.
  if (down_ && (input.GetMouseButtonUp(0) || !input.GetMouseButton(0))) {
    down_ = false;
    OnPointerUp(p);
  }
  UpdateKeys(input);
}

void RockerListener::UpdateKeys(const engine::Input& input) {
  // Keys stand in for the joystick while no touch drives it and no text field has the
  // keyboard (typing a nickname must not walk the builder).
  if (down_) return;
  float x = 0, z = 0;
  if (!engine::EventSystem::selected()) {
    using K = engine::KeyCode;
    if (input.GetKey(K::A) || input.GetKey(K::Left)) x -= 1;
    if (input.GetKey(K::D) || input.GetKey(K::Right)) x += 1;
    if (input.GetKey(K::W) || input.GetKey(K::Up)) z += 1;
    if (input.GetKey(K::S) || input.GetKey(K::Down)) z -= 1;
  }
  if (x != 0 || z != 0) {
    // Scales keys to a full joystick push, so diagonals are no faster: D with W gives about (70.7,
    // 0, 70.7), again of length 100. Opposite keys cancel out and count as no key.
    const float scale = maxDistance / std::sqrt(x * x + z * z);
    keysDriving_ = true;
    // Keys steer as a one-finger drag does: they end a two-finger turn of the view (unless
    // that turn is still held) so the builder follows them at once.
    if (!input.GetMouseButton(1)) MainManager::Instance().SeedMessage(MessageType::InHandlePattern);
    if (callback) callback(x * scale, 0, z * scale);
  } else if (keysDriving_) {
    // The flag lets the stopping zero go out once, not in each idle frame.
    keysDriving_ = false;
    if (callback) callback(0, 0, 0);
  }
}

}  // namespace game
