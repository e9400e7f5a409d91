// The button handlers of the advertisement test panel: each writes its diagnostic line and
// opens one kind of advertisement through the platform facade. The express ad is placed
// over the panel's ad box, in thousandths of the screen.
#pragma once

#include <memory>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace game {

// The express ad's box in thousandths of the screen.
struct ExpressPlacement {
  int percentTop = 0, percentLeft = 0, percentWidth = 0, percentHeight = 0;
};

class UIHandle final : public engine::Component {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<UIHandle>(); }

  engine::GameObjectRef adBox;

  void CallBanner();
  void CallNativeBanner();
  void CallInters();
  void CallNativeInters();
  void OpenAD();
  void OpenExpress();

  // With the reference height (CommonHandle::ReferenceResolution): box size and its position relative to its parent.
  static ExpressPlacement Place(engine::Vector2 screenPixels, engine::Vector2 boxSize, engine::Vector2 boxLocal);
};

}  // namespace game
