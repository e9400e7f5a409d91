// The trigger relay on a figure's model: receives the physics contacts and hands them to
// the figure's callbacks by the zone's tag ("GetPoint", "Brick", "Stairs", "Shop").
#pragma once

#include <functional>

#include "engine/physics/TriggerReceiver.h"
#include "engine/scene/Component.h"

namespace game {

class CharacterMono final : public engine::Component, public engine::TriggerReceiver {
 public:
  using Action = std::function<void()>;
  using ObjAction = std::function<void(engine::GameObject*)>;

  CharacterMono() = default;
  // A copied figure gets its own relay wired by its own character.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<CharacterMono>(); }

  void SetInGetPoint(Action a) { actionInGetPoint = std::move(a); }
  void SetOutGetPoint(Action a) { actionOutGetPoint = std::move(a); }
  void SetInFloor(ObjAction a) { actionInFloor = std::move(a); }
  void SetInStairs(Action a) { actionInStairs = std::move(a); }
  void SetOutStairs(Action a) { actionOutStairs = std::move(a); }
  void SetInShop(Action a) { actionInShop = std::move(a); }
  void SetOutShop(Action a) { actionOutShop = std::move(a); }

  void OnTriggerEnter(const engine::TriggerContact& contact) override;
  void OnTriggerExit(const engine::TriggerContact& contact) override;

 private:
  Action actionInGetPoint, actionOutGetPoint;
  ObjAction actionInFloor;
  Action actionInStairs, actionOutStairs;
  Action actionInShop, actionOutShop;
};

}  // namespace game
