/*
 * Forwards each test button to its QuGame call after logging the press. Only the express ad needs
 * preparation: OpenExpress reads the box's size and local position, and Place turns them into
 * thousandths of the screen.
 */
#include "game/ui/UIHandle.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "game/core/CommonHandle.h"
#include "game/platform/QuGame.h"

namespace game {

void UIHandle::CallBanner() {
  engine::Log::Info("调用CallBanner");
  QuGame::OpenAdBanner();
}

void UIHandle::CallNativeBanner() {
  engine::Log::Info("调用CallNativeBanner");
  QuGame::OpenAdNativeBanner(100);
}

void UIHandle::CallInters() {
  engine::Log::Info("调用CallInters");
  QuGame::OpenAdInters();
}

void UIHandle::CallNativeInters() {
  engine::Log::Info("调用CallNativeInters");
  QuGame::OpenAdNativeInters();
}

void UIHandle::OpenAD() {
  engine::Log::Info("调用OpenAD");
  QuGame::OpenAd([] {});
}

// Works in reference units: the height is fixed and the width follows the screen's aspect ratio.
// Local positions count from the centre with y upwards, while the result counts from the top left,
// so local (0, 0) gives left 500 and top 500.
ExpressPlacement UIHandle::Place(engine::Vector2 screen, engine::Vector2 box, engine::Vector2 local) {
  const float h = CommonHandle::ReferenceResolution.y;
  const float w = screen.y > 0 ? h / screen.y * screen.x : 0;
  ExpressPlacement p;
  // A screen without width or height yields all zeros instead of a division by zero.
  if (w <= 0) return p;
  p.percentWidth = static_cast<int>(std::trunc(box.x / w * 1000));
  p.percentHeight = static_cast<int>(std::trunc(box.y / h * 1000));
  p.percentLeft = static_cast<int>(std::trunc((w * 0.5f + local.x) / w * 1000));
  p.percentTop = static_cast<int>(std::trunc((h * 0.5f - local.y) / h * 1000));
  return p;
}

void UIHandle::OpenExpress() {
  engine::Log::Info("调用OpenExpress");
  engine::GameObject* box = adBox.Get();
  engine::RectTransform* rt = box ? box->GetComponent<engine::RectTransform>() : nullptr;
  // Without a box or its RectTransform no ad is requested; only the log line remains.
  if (!rt) return;
  const engine::Vector3 local = box->transform().localPosition();
  const ExpressPlacement p = Place(engine::RectTransform::ScreenSize(), rt->size(), {local.x, local.y});
  QuGame::OpenAdExpress(p.percentTop, p.percentLeft, p.percentWidth, p.percentHeight);
}

}  // namespace game
