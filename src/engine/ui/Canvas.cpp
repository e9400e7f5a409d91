#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Sibling indices from the root down, the root's place among the scene's roots first.
std::vector<int> ScenePath(const GameObject& g, const std::vector<GameObject*>& roots) {
  // Collected from the node upwards, then reversed. The third child of the second root gives {1,
  // 2}.
  std::vector<int> path;
  const Transform* t = &g.transform();
  for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
  const auto it = std::find(roots.begin(), roots.end(), &t->gameObject());
  path.push_back(static_cast<int>(it - roots.begin()));
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

CanvasLayer CanvasLayerFromName(std::string_view name) {
  if (name == "Back") return CanvasLayer::Back;
  if (name == "Middle") return CanvasLayer::Middle;
  if (name == "Window") return CanvasLayer::Window;
  if (name == "Tips") return CanvasLayer::Tips;
  return CanvasLayer::Normal;
}

float Canvas::ScaleFactor(Vector2 screen) const {
  Vector2 ref = referenceResolution;
  if (ref.y <= 0) {
    if (Engine* e = Engine::TryGet()) ref = e->app().referenceResolution;
  }
  return ScaleFor(screen, ref);
}

float Canvas::ScaleFor(Vector2 screen, Vector2 ref) {
  if (ref.y <= 0 || screen.y <= 0) return 1.0f;
  // A landscape window gives a portrait layout only its height: the layout may then use
  // the height its tallest card needs rather than all of it, so its texts read larger.
  const float height = screen.x > screen.y && ref.x > 0 && ref.x < ref.y ? ref.y * kLandscapeShare : ref.y;
  const float byHeight = screen.y / height;
  // A window narrower than the layout keeps the layout's whole width (and grows taller).
  if (ref.x > 0 && screen.x > 0) return std::min(byHeight, screen.x / ref.x);
  return byHeight;
}

Vector2 Canvas::Size(Vector2 screen) const {
  const float s = ScaleFactor(screen);
  return {screen.x / s, screen.y / s};
}

std::vector<Canvas*> Canvas::DrawOrder(const Scene& scene) {
  struct Entry {
    Canvas* canvas;
    std::vector<int> path;
  };
  const std::vector<GameObject*> roots = scene.Roots();
  std::vector<Entry> entries;
  for (Canvas* c : ActiveList<Canvas>::All()) {
    if (c->gameObject().scene() == &scene) entries.push_back({c, ScenePath(c->gameObject(), roots)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.canvas->layer != b.canvas->layer) return a.canvas->layer < b.canvas->layer;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    // Compared index by index, and a shorter prefix sorts first: {1, 2} comes before its child {1,
    // 2, 0}, so a parent draws beneath its children.
    return a.path < b.path;
  });
  std::vector<Canvas*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.canvas);
  return out;
}

Matrix4 Canvas::ScreenRoot() const {
  std::vector<const Transform*> chain;
  bool nested = false;
  for (const Transform* p = &transform(); p; p = p->parent()) {
    // The walk stops below the nearest canvas above, whose own transform is left out of the
    // result.
    if (p != &transform() && p->gameObject().GetComponent<Canvas>()) {
      nested = true;
      break;
    }
    chain.push_back(p);
  }
  Matrix4 root = Matrix4::Identity();
  if (!nested) return root;
  // The chain runs from this node upwards, so it is multiplied in reverse, with the outermost
  // parent leftmost.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (auto* rt = (*it)->gameObject().GetComponent<RectTransform>()) rt->Sync();
    root = root * Matrix4::TRS((*it)->localPosition(), (*it)->localRotation(), (*it)->localScale());
  }
  return root;
}

}  // namespace engine
