// Stacks the active children of its widget from the top down with a spacing, centred
// horizontally, and grows the widget's height to hold them (the content of a list).
// Lays out every late update; Layout() does it at once.
#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace engine {

class VerticalLayoutGroup final : public Component {
 public:
  VerticalLayoutGroup() : Component(kLateUpdate) {}
  std::unique_ptr<Component> Clone() const override;

  float spacing = 12;
  float paddingTop = 12;
  float paddingBottom = 12;
  bool controlHeight = true;  // set the widget's height to its children's

  void Layout();
  void LateUpdate() override { Layout(); }
  // Laying out children that did not change puts them where they are.
  bool IdleUnseen() const override { return true; }
};

}  // namespace engine
