/*
 * Builds flat lists of quads by handing each canvas to WalkUiCanvas with a callback that emits a
 * widget's image and then its text. One function serves screen canvases and the other world-space
 * ones; both clear the output first and share Walk, whose zero screen size tells Emit to keep
 * world positions. Items hold plain pointers to the Text and Canvas, so a list must not outlive
 * those widgets.
 */
#include "engine/ui/UiDrawList.h"

#include <cmath>

#include "engine/render/RenderMath.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWalk.h"

namespace engine {
namespace {

struct Walk {
  Vector2 screen;  // zero for world-space canvases
  float scale;
  const Canvas* canvas;
  std::vector<UiDrawItem>& out;
};

void Emit(const Walk& w, const Matrix4& m, const UiRect& r, UiDrawItem item) {
  const Vector3 local[4] = {{r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x + r.width, r.y + r.height, 0},
                            {r.x, r.y + r.height, 0}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 c = m.MultiplyPoint3x4(local[i]);
    // Canvas space has its origin at the screen's centre. On a 1920 x 1080 screen at scale 2, the
    // point (100, 50) lands on (960 + 200, 540 + 100) = (1160, 640).
    item.corners[static_cast<std::size_t>(i)] =
        w.screen.x > 0 ? Vector3{c.x * w.scale + w.screen.x * 0.5f, c.y * w.scale + w.screen.y * 0.5f, 0} : c;
  }
  const Vector3 ax = m.MultiplyVector({1, 0, 0});
  // The length of the transformed x axis picks up scaling from the matrix and stays the same under
  // rotation in the plane.
  item.scale = std::sqrt(ax.x * ax.x + ax.y * ax.y) * w.scale;
  item.canvas = w.canvas;
  w.out.push_back(std::move(item));
}

// What one widget draws: its image, then its text.
void Draw(const Walk& w, GameObject& g, const Matrix4& m, const UiRect& r) {
  if (const Image* img = g.GetComponent<Image>(); img && img->enabled() && img->color.a > 0) {
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Image;
    item.color = img->color;
    item.texture = img->texture;
    UiRect shown = r;
    const float fill = mathf::Clamp01(img->fillAmount);
    // Quad and texture are cut by the same fraction, so the image is cropped from the right and
    // not squeezed: a fill of 0.25 on a width of 200 draws 50 units with u up to 0.25.
    shown.width *= fill;
    item.uvMax = {fill, 1};
    if (fill > 0) Emit(w, m, shown, std::move(item));
  }
  if (const Text* txt = g.GetComponent<Text>(); txt && txt->enabled() && !txt->text.empty() && txt->color.a > 0) {
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Text;
    item.color = txt->color;
    item.text = txt;
    Emit(w, m, r, std::move(item));
  }
}

void DrawCanvas(const Walk& w, const Matrix4& root) {
  WalkUiCanvas(*w.canvas, root, [&w](GameObject& g, const Matrix4& m, const UiRect& r) { Draw(w, g, m, r); });
}

}  // namespace

void BuildUiDrawList(const Scene& scene, Vector2 screen, std::vector<UiDrawItem>& out) {
  out.clear();
  // Widget sizes read this value during the walk, so it is set before the first canvas and cleared
  // after the last.
  RectTransform::SetScreenSize(screen);
  for (Canvas* c : Canvas::DrawOrder(scene)) {
    if (c->worldSpace) continue;
    const Walk w{screen, c->ScaleFactor(screen), c, out};
    DrawCanvas(w, c->ScreenRoot());
  }
  RectTransform::SetScreenSize({0, 0});
}

void BuildWorldUiDrawList(const Scene& scene, std::vector<UiDrawItem>& out) {
  out.clear();
  for (Canvas* c : Canvas::DrawOrder(scene)) {
    if (!c->worldSpace) continue;
    const Walk w{{0, 0}, 1, c, out};
    DrawCanvas(w, WorldCanvasRoot(*c));
  }
}

}  // namespace engine
