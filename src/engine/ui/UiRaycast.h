// Hit-testing of the canvases: which widgets lie under a screen point, top-most first, with
// the same walk (UiWalk) and geometry the draw list uses. World-space canvases are seen through the main
// camera and lie under every screen canvas. Images and texts take part when
// their raycastTarget is set; inactive objects and collapsed (zero-scale) widgets never do.
// Works headless, so panels are tested by clicking them.
#pragma once

#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class Scene;
class GameObject;
class Canvas;

struct UiHit {
  GameObject* object = nullptr;
  const Canvas* canvas = nullptr;
  float scale = 1;  // screen pixels per canvas unit
};

// Every raycast target under the point, top-most first.
std::vector<UiHit> UiRaycastAll(const Scene& scene, Vector2 screenPixels, Vector2 point);
// The centre of a widget in screen pixels (for tests and scripted clicks); false when the
// widget is not on a drawn screen canvas.
bool UiScreenCenter(const Scene& scene, Vector2 screenPixels, const GameObject& widget, Vector2& out);
// The screen-pixel box a drawn widget covers (min and max corners, y down as the screen's).
bool UiScreenBox(const Scene& scene, Vector2 screenPixels, const GameObject& widget, Vector2& min, Vector2& max);

}  // namespace engine
