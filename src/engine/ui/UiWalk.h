// The one walk of a canvas's widget tree, shared by drawing and hit-testing so both see the
// same widgets in the same places: active objects only, parents before children, nested
// canvases left to their own turn, each widget's rectangle settled (RectTransform::Sync)
// before it is visited.
#pragma once

#include <functional>

#include "engine/render/RenderMath.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class GameObject;

// Called per widget in drawing order with its placement (canvas units, or world units on a
// world-space canvas) and its rectangle.
using UiVisit = std::function<void(GameObject& widget, const Matrix4& placement, const UiRect& rect)>;

// Walks the canvas's tree; root places the canvas object itself.
void WalkUiCanvas(const Canvas& canvas, const Matrix4& root, const UiVisit& visit);
// Where a world-space canvas stands in the world.
Matrix4 WorldCanvasRoot(const Canvas& canvas);

}  // namespace engine
