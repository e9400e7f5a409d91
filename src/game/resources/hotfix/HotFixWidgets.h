// Small seams between the start-up controller and the interface widgets: a button that
// runs its click callback (the UI's button forwards its clicks here; tests call Click) and
// a label holding the text the controller shows. They work on plain scene objects, so the
// start-up scene runs headless.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Component.h"

namespace game::hotfix {

class HotFixButton final : public engine::ComponentOf<HotFixButton> {
 public:
  std::function<void()> onClick;
  // Runs the bound callback; does nothing while the button's object is hidden.
  void Click();
  void CopySettingsFrom(const HotFixButton&) {}
};

class HotFixLabel final : public engine::ComponentOf<HotFixLabel> {
 public:
  std::string text;
  void CopySettingsFrom(const HotFixLabel& o) { text = o.text; }
};

}  // namespace game::hotfix
