/*
 * Finds where widgets lie on the screen by walking the canvases and turning each visited rectangle
 * into a quad of four screen points. Walk goes through world-space canvases first and screen
 * canvases after them, and passes each quad to a callback. The three public functions differ only
 * in that callback: one collects the targets under a point, the others look for a single widget
 * and report its centre or its bounding box. Hits are gathered back to front and reversed at the
 * end.
 */
#include "engine/ui/UiRaycast.h"

#include <algorithm>
#include <array>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/RenderMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWalk.h"

namespace engine {
namespace {

struct Quad {
  std::array<Vector2, 4> c;
  // Works for either winding, so mirrored widgets can be hit too. A zero cross product means the
  // point is on the edge's line and decides nothing, so points on the border count as inside; if
  // all four are zero the quad has collapsed and holds no point.
  bool Contains(Vector2 p) const {
    // Inside a convex quad: the point is on the same side of all four edges.
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const Vector2 a = c[i], b = c[(i + 1) % 4];
      const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      if (cross == 0) continue;
      const int s = cross > 0 ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
    }
    return sign != 0;
  }
  // Signed area by the shoelace formula, negative for clockwise corners; the caller only compares
  // it with zero.
  float Area() const {
    float a = 0;
    for (std::size_t i = 0; i < 4; ++i) a += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
    return a * 0.5f;
  }
};

// Keeps fn by reference, so a Visitor must not outlive the walk that made it.
struct Visitor {
  Vector2 screen;
  float scale;
  const Canvas* canvas;
  const Camera* camera;  // set for world-space canvases: corners are projected through it
  // Called per widget in drawing order with its screen quad.
  const std::function<void(GameObject&, const Quad&, float)>& fn;
};

// Corners go round the rectangle in order, as Contains and Area need. If one corner is behind the
// camera the whole quad is given up, and UiRaycastAll then drops it for its zero area.
Quad ToScreen(const Visitor& v, const Matrix4& m, const UiRect& r) {
  const Vector3 local[4] = {{r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x + r.width, r.y + r.height, 0},
                            {r.x, r.y + r.height, 0}};
  Quad q;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector3 c = m.MultiplyPoint3x4(local[i]);
    if (v.camera) {
      const Vector3 sp = v.camera->WorldToScreenPoint(c, v.screen);
      // Behind the camera: no hit.
      if (sp.z <= 0) return Quad{};
      q.c[i] = {sp.x, sp.y};
    } else {
      // Canvas coordinates have their origin at the screen's centre: on a screen 800 wide at scale
      // 2, x = 100 lands at 600.
      q.c[i] = {c.x * v.scale + v.screen.x * 0.5f, c.y * v.scale + v.screen.y * 0.5f};
    }
  }
  return q;
}

void VisitCanvas(const Visitor& v, const Matrix4& root) {
  WalkUiCanvas(*v.canvas, root, [&v](GameObject& g, const Matrix4& m, const UiRect& r) { v.fn(g, ToScreen(v, m, r), v.scale); });
}

// World-space canvases (labels and boards in the scene) are drawn by the cameras under all
// screen canvases, so they are walked first.
void WalkWorld(const Scene& scene, Vector2 screen, const std::function<void(GameObject&, const Quad&, float)>& fn) {
  const Camera* camera = Camera::main();
  // World-space canvases are projected through the main camera, so without one they are passed
  // over and only screen canvases are walked.
  if (!camera) return;
  for (Canvas* c : Canvas::DrawOrder(scene)) {
    if (!c->worldSpace) continue;
    const Visitor v{screen, 1, c, camera, fn};
    VisitCanvas(v, WorldCanvasRoot(*c));
  }
}

void Walk(const Scene& scene, Vector2 screen, const std::function<void(GameObject&, const Quad&, float)>& fn) {
  // The shared screen size is set for this walk alone and put back to zero at its end, so the
  // callbacks run while it holds.
  RectTransform::SetScreenSize(screen);
  WalkWorld(scene, screen, fn);
  for (Canvas* c : Canvas::DrawOrder(scene)) {
    if (c->worldSpace) continue;
    const Visitor v{screen, c->ScaleFactor(screen), c, nullptr, fn};
    VisitCanvas(v, c->ScreenRoot());
  }
  RectTransform::SetScreenSize({0, 0});
}

bool IsTarget(const GameObject& g) {
  if (const Image* img = g.GetComponent<Image>(); img && img->enabled() && img->raycastTarget) return true;
  if (const Text* txt = g.GetComponent<Text>(); txt && txt->enabled() && txt->raycastTarget) return true;
  return false;
}

}  // namespace

std::vector<UiHit> UiRaycastAll(const Scene& scene, Vector2 screen, Vector2 point) {
  std::vector<UiHit> hits;
  const Canvas* current = nullptr;
  Walk(scene, screen, [&](GameObject& g, const Quad& q, float scale) {
    // Widgets scaled to zero have no area and are skipped here, which keeps collapsed list rows
    // from taking clicks.
    if (!IsTarget(g) || q.Area() == 0 || !q.Contains(point)) return;
    current = g.GetComponentInParent<Canvas>();
    hits.push_back({&g, current, scale});
  });
  // Drawn last is on top.
  std::vector<UiHit> out(hits.rbegin(), hits.rend());
  return out;
}

// The midpoint of two opposite corners, which is also the centre of a rotated rectangle. out is
// left untouched when the result is false.
bool UiScreenCenter(const Scene& scene, Vector2 screen, const GameObject& widget, Vector2& out) {
  bool found = false;
  Walk(scene, screen, [&](GameObject& g, const Quad& q, float) {
    if (&g != &widget) return;
    out = {(q.c[0].x + q.c[2].x) * 0.5f, (q.c[0].y + q.c[2].y) * 0.5f};
    found = true;
  });
  return found;
}

// The box is parallel to the screen's axes, so for a rotated widget it is larger than the widget:
// a square of side 10 turned by 45 degrees gives about 14.1 each way. min and max are left
// untouched when the result is false.
bool UiScreenBox(const Scene& scene, Vector2 screen, const GameObject& widget, Vector2& min, Vector2& max) {
  bool found = false;
  Walk(scene, screen, [&](GameObject& g, const Quad& q, float) {
    if (&g != &widget) return;
    min = max = q.c[0];
    for (const Vector2& c : q.c) {
      min = {std::min(min.x, c.x), std::min(min.y, c.y)};
      max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
    found = true;
  });
  return found;
}

}  // namespace engine
