// Walks the canvases in drawing order and lists what to draw: image quads and text boxes,
// in screen pixels from the bottom left, back to front. It also settles each widget's
// rectangle (RectTransform::Sync) on the way, parents first. Device-free: the window's
// renderer draws the list, tests read it.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/resources/Assets.h"

namespace engine {

class Scene;
class Canvas;
class Text;

struct UiDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  // Corners: bottom left, bottom right, top right, top left; screen pixels (z = 0) for
  // screen canvases, world positions for world-space ones.
  std::array<Vector3, 4> corners;
  Color color;
  std::shared_ptr<Texture> texture;
  Vector2 uvMax{1, 1};     // the texture's used part (fill amount)
  const Text* text = nullptr;
  float scale = 1;         // pixels per canvas unit along the box (font sizes scale by it)
  const Canvas* canvas = nullptr;
};

void BuildUiDrawList(const Scene& scene, Vector2 screenPixels, std::vector<UiDrawItem>& out);
// The widgets of world-space canvases, in world positions, in canvas drawing order.
void BuildWorldUiDrawList(const Scene& scene, std::vector<UiDrawItem>& out);

}  // namespace engine
