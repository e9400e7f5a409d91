// Matrices, bounding boxes and view frusta for drawing and culling. Column-major 4x4
// matrices as OpenGL takes them; the world is left-handed (x right, y up, z forward) as
// the scenes are authored, and the view matrix flips z into OpenGL's eye space.
#pragma once

#include <array>

#include "engine/math/Vector.h"

namespace engine {

struct Matrix4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

  static Matrix4 Identity() { return {}; }
  static Matrix4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // Vertical field of view in degrees; maps eye-space -z to the OpenGL clip cube.
  static Matrix4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
  // halfHeight is the camera's orthographic size.
  static Matrix4 Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
  // World to eye space of a camera placed at position with rotation (scale ignored).
  static Matrix4 View(Vector3 position, Quaternion rotation);

  Matrix4 operator*(const Matrix4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with the perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
};

// Axis-aligned box.
struct Bounds {
  Vector3 center{};
  Vector3 extents{};  // half sizes

  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  // The box around this one after a transform (rotation and scale included).
  Bounds Transformed(const Matrix4& m) const;
  void Encapsulate(const Bounds& o);
};

struct Plane {
  Vector3 normal{0, 1, 0};
  float d = 0;  // dot(normal, p) + d >= 0 on the inner side
  float Distance(Vector3 p) const { return Vector3::Dot(normal, p) + d; }
};

// The six planes of a view-projection matrix, pointing inwards.
struct Frustum {
  std::array<Plane, 6> planes;

  static Frustum FromMatrix(const Matrix4& viewProjection);
  // False only when the box is surely outside (conservative near corners).
  bool Intersects(const Bounds& b) const;
};

}  // namespace engine
