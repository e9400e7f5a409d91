// Keeps a panel rectangle and the device's safe area; it changes nothing when it starts
// (the panels are laid out clear of the notch already).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"

namespace game {

struct SafeArea {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class FitSafeArea final : public engine::Component {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<FitSafeArea>(); }
  engine::Ref<engine::RectTransform> selfRect;
  SafeArea area;
  void Start() override {}
};

}  // namespace game
