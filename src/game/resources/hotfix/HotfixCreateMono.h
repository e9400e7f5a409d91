// Placed on the start-up scene's controller object: when the object starts it attaches the
// start-up controller (HotFixMono) to the same object, then switches itself off.
#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace game::hotfix {

class HotfixCreateMono final : public engine::Component {
 public:
  HotfixCreateMono() : Component(kUpdate) {}
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HotfixCreateMono>(); }
  void Start() override;
};

}  // namespace game::hotfix
