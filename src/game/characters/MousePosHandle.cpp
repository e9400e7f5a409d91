#include "game/characters/MousePosHandle.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/core/MainMono.h"

namespace game {

MousePosHandle::~MousePosHandle() { RemoveAtAll(); }

void MousePosHandle::Init() {
  MainManager::Instance().RegisterUpdate(this, &MousePosHandle::Update);
  registered_ = true;
  const engine::Screen& s = engine::Engine::Get().app().screen;
  m_v2Scene = {static_cast<float>(s.width), static_cast<float>(s.height)};
}

void MousePosHandle::RemoveAtAll() {
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager::Instance().UnregisterUpdate(this, &MousePosHandle::Update);
  registered_ = false;
}

void MousePosHandle::Update() {
  MainManager& hub = MainManager::Instance();
  if (hub.GetGameState() == GameState::Stop) return;
  const engine::Input& input = engine::Engine::Get().input();
  const engine::Vector2 p = input.mousePosition();
  const int touches = (input.GetMouseButton(0) ? 1 : 0) + (input.GetMouseButton(1) ? 1 : 0);
  // The first touch's movement since the last frame; none in the frame it begins.
  const engine::Vector2 d = hadTouch_ ? p - lastPointer_ : engine::Vector2{};
  hadTouch_ = touches > 0;
  lastPointer_ = p;
  // A press that a widget took (a list scrolled, a button held) is no gesture of the view.
  if (input.pointerOverUi()) return;
  // One finger put down on the view (a plain click or tap, even one released within the
  // same frame) is the close view, as one moving is.
  if (input.GetMouseButtonDown(0) && !input.GetMouseButton(1)) hub.SeedMessage(MessageType::InHandlePattern);
  if (touches == 0) return;
  if (!input.GetMouseButton(1)) {
    if (d.x != 0 || d.y != 0) hub.SeedMessage(MessageType::InHandlePattern);
    return;
  }
  hub.SeedMessage(MessageType::InLandscapePattern);
  if (std::fabs(d.x) < 1 && std::fabs(d.y) < 1) return;
  const float degrees = (std::fabs(d.x) > std::fabs(d.y) ? d.x : d.y) * kDegreesPerPixel;
  if (Com && Com->CamerRota) {
    engine::Transform& rig = Com->CamerRota->transform();
    rig.SetRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::Up()) * rig.rotation());
  }
}

}  // namespace game
