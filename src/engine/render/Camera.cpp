/*
 * Picks the main camera from the enabled ones and converts between world space and screen pixels.
 * The view matrix comes from the object's transform and the projection from the lens fields, both
 * computed anew on each call. Projecting a point goes through those two matrices, while the way
 * back is worked out directly from the lens fields and the transform.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

// Cameras of scenes other than the current one are passed over. A tagged camera wins wherever it
// stands in the list; the result is null when the current scene has no enabled camera.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : ActiveList<Camera>::All()) {
    if (c->gameObject().scene() != Scene::Current()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::CopySettingsFrom(const Camera& o) {
  fieldOfView = o.fieldOfView;
  nearClipPlane = o.nearClipPlane;
  farClipPlane = o.farClipPlane;
  orthographic = o.orthographic;
  orthographicSize = o.orthographicSize;
  depth = o.depth;
  clearFlags = o.clearFlags;
  backgroundColor = o.backgroundColor;
  rect = o.rect;
  targetTexture = o.targetTexture;
}

Matrix4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  return Matrix4::View(t.position(), t.rotation());
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
  return orthographic ? Matrix4::Orthographic(orthographicSize, aspect, nearClipPlane, farClipPlane)
                      : Matrix4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 size) const {
  const float aspect = size.y > 0 ? size.x / size.y : 1;
  // Eye space looks down negative z, so the sign is flipped below to give a positive distance in
  // front.
  const Vector3 eye = ViewMatrix().MultiplyPoint3x4(world);
  const Vector3 ndc = ProjectionMatrix(aspect).MultiplyPoint(eye);
  return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, -eye.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen, Vector2 size) const {
  const float aspect = size.y > 0 ? size.x / size.y : 1;
  const float nx = size.x > 0 ? screen.x / size.x * 2 - 1 : 0;
  const float ny = size.y > 0 ? screen.y / size.y * 2 - 1 : 0;
  Vector3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect, ny * orthographicSize, screen.z};
  } else {
    // Half the view height at distance 1. With a 90 degree field of view t is 1, so the top edge
    // at z = 10 lies 10 units above the axis.
    const float t = std::tan(fieldOfView * mathf::kDeg2Rad * 0.5f);
    local = {nx * t * aspect * screen.z, ny * t * screen.z, screen.z};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * local;
}

}  // namespace engine
