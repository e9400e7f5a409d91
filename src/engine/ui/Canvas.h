// A screen-space canvas: the root of a tree of UI widgets drawn over the 3D scene. Canvases
// draw by layer (Back, Normal, Middle, Window, Tips; Tips on top), then by sorting order,
// then in scene order. Canvas units scale with the screen height against the reference
// resolution (the canvas's own, else the one the game handed the engine), or with its
// width in windows narrower than that shape, so layouts authored for one portrait size
// fit any window. A canvas nested
// in another is drawn as its own canvas, not as part of its parent.
#pragma once

#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/ActiveList.h"
#include "engine/render/RenderMath.h"
#include "engine/scene/Component.h"

namespace engine {

class Scene;

enum class CanvasLayer { Back = 0, Normal = 1, Middle = 2, Window = 3, Tips = 4 };

// "Back", "Normal", ...; unknown names give Normal.
CanvasLayer CanvasLayerFromName(std::string_view name);

class Canvas final : public ComponentOf<Canvas> {
 public:
  Canvas() = default;
  ~Canvas() override { ActiveList<Canvas>::Remove(this); }

  CanvasLayer layer = CanvasLayer::Normal;
  int sortingOrder = 0;
  // 0 x 0: the application's reference resolution.
  Vector2 referenceResolution{0, 0};
  // A world-space canvas stands in the 3D scene (labels, boards): its widgets are placed
  // by its Transform, one world unit per canvas unit, and drawn by the cameras.
  bool worldSpace = false;

  // Screen pixels per canvas unit for a screen of the given pixel size: height-matched,
  // except that a window narrower than the reference shape matches its width instead.
  float ScaleFactor(Vector2 screenPixels) const;
  static float ScaleFor(Vector2 screenPixels, Vector2 reference);
  // In landscape windows a portrait layout is matched to this share of its height.
  static constexpr float kLandscapeShare = 0.82f;
  // Where a screen canvas's own node stands: a top canvas covers the screen (identity); a
  // nested one is placed by the widgets above it, up to the canvas that holds it.
  Matrix4 ScreenRoot() const;
  // The canvas size in canvas units.
  Vector2 Size(Vector2 screenPixels) const;

  // The enabled canvases of the scene in drawing order (first drawn first).
  static std::vector<Canvas*> DrawOrder(const Scene& scene);

  void CopySettingsFrom(const Canvas& o) {
    layer = o.layer;
    sortingOrder = o.sortingOrder;
    referenceResolution = o.referenceResolution;
    worldSpace = o.worldSpace;
  }
  void OnEnable() override { ActiveList<Canvas>::Add(this); }
  void OnDisable() override { ActiveList<Canvas>::Remove(this); }

 private:
  friend class ActiveList<Canvas>;
  std::size_t activeIndex_ = ActiveList<Canvas>::kNone;
};

}  // namespace engine
