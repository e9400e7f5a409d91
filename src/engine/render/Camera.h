// A camera: perspective or orthographic projection, clear mode and colour, draw order by
// depth, an optional viewport rectangle and an optional render target texture. Cameras
// draw in increasing depth; the one tagged "MainCamera" (else the first enabled one) is
// the main camera.
#pragma once

#include <memory>

#include "engine/render/ActiveList.h"
#include "engine/render/RenderMath.h"
#include "engine/resources/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

// Values as the scenes name them.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;  // fractions of the screen, from the bottom left
};

class Camera final : public ComponentOf<Camera> {
 public:
  Camera() = default;
  ~Camera() override { ActiveList<Camera>::Remove(this); }

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 2000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  ViewportRect rect;
  // When set, the camera draws into this texture (its pixels are read back each frame).
  std::shared_ptr<Texture> targetTexture;
  // Whether anything but drawing reads its place in frames nobody sees. A game that has
  // those readers check such frames themselves (a Countdown) clears it, and then the
  // camera's moves may be skipped like any other.
  bool placeReadUnseen = true;

  static Camera* main();

  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix(float aspect) const;
  // Pixels from the bottom left of a screen of the given size; z is the distance in front.
  Vector3 WorldToScreenPoint(Vector3 world, Vector2 screenSize) const;
  // The world point at distance z in front of the camera under a screen pixel.
  Vector3 ScreenToWorldPoint(Vector3 screen, Vector2 screenSize) const;

  void CopySettingsFrom(const Camera& o);
  void OnEnable() override { ActiveList<Camera>::Add(this); }
  void OnDisable() override { ActiveList<Camera>::Remove(this); }

 private:
  friend class ActiveList<Camera>;
  std::size_t activeIndex_ = ActiveList<Camera>::kNone;
};

}  // namespace engine
