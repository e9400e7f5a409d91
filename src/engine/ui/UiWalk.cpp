#include "engine/ui/UiWalk.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// At the canvas's own object rootMatrix places it; below, each child is placed by its parent.
void Visit(const Canvas& canvas, GameObject& g, const Matrix4& parent, const Matrix4* rootMatrix, const UiVisit& visit) {
  if (!g.activeInHierarchy()) return;
  // A nested canvas draws on its own, in its own turn.
  if (const Canvas* c = g.GetComponent<Canvas>(); c && c != &canvas) return;
  RectTransform* rt = g.GetComponent<RectTransform>();
  if (rt) rt->Sync();
  const Transform& t = g.transform();
  const Matrix4 m = rootMatrix ? *rootMatrix : parent * Matrix4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  if (rt || rootMatrix) visit(g, m, rt ? rt->rect() : UiRect{});
  for (Transform* child : t.children()) Visit(canvas, child->gameObject(), m, nullptr, visit);
}

}  // namespace

void WalkUiCanvas(const Canvas& canvas, const Matrix4& root, const UiVisit& visit) {
  Visit(canvas, canvas.gameObject(), root, &root, visit);
}

Matrix4 WorldCanvasRoot(const Canvas& canvas) {
  const Transform& t = canvas.transform();
  return Matrix4::TRS(t.position(), t.rotation(), t.lossyScale());
}

}  // namespace engine
