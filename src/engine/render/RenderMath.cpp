/*
 * Builds the matrices that carry points from an object to the world, to eye space and to clip
 * space, and tests boxes against the volume the camera sees. Storage runs down the columns, so
 * each group of four numbers in the literals below is a column. A product applies its right-hand
 * matrix first, so projection * view takes world points to clip space, and a Frustum made from it
 * tests world-space boxes.
 */
#include "engine/render/RenderMath.h"

#include <cmath>

namespace engine {

Matrix4 Matrix4::TRS(Vector3 p, Quaternion q, Vector3 s) {
  const Vector3 x = q * Vector3{1, 0, 0};
  const Vector3 y = q * Vector3{0, 1, 0};
  const Vector3 z = q * Vector3{0, 0, 1};
  Matrix4 r;
  // The columns are the rotated axes, each stretched by its own scale, then the position: a point
  // is scaled first, rotated next and moved last.
  r.m = {x.x * s.x, x.y * s.x, x.z * s.x, 0, y.x * s.y, y.y * s.y, y.z * s.y, 0,
         z.x * s.z, z.y * s.z, z.z * s.z, 0, p.x,       p.y,       p.z,       1};
  return r;
}

Matrix4 Matrix4::Perspective(float fovY, float aspect, float n, float f) {
  const float t = 1.0f / std::tan(fovY * mathf::kDeg2Rad * 0.5f);
  Matrix4 r;
  // The -1 puts -z into w for the later divide. With n = 1 and f = 3 the depth terms are -2 and
  // -3: eye z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. The planes must differ and
  // aspect must not be 0.
  r.m = {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
  return r;
}

Matrix4 Matrix4::Orthographic(float halfHeight, float aspect, float n, float f) {
  const float hw = halfHeight * aspect;
  Matrix4 r;
  r.m = {1 / hw, 0, 0, 0, 0, 1 / halfHeight, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
  return r;
}

Matrix4 Matrix4::View(Vector3 p, Quaternion q) {
  // Inverse of the camera's rotation and translation, then z flipped: the camera looks
  // along its +z in the world and along -z in OpenGL's eye space.
  const Quaternion inv = q.Inverse();
  const Vector3 x = inv * Vector3{1, 0, 0};
  const Vector3 y = inv * Vector3{0, 1, 0};
  const Vector3 z = inv * Vector3{0, 0, 1};
  const Vector3 t = inv * (-p);
  Matrix4 r;
  r.m = {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
  return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  }
  return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // With w near 0 the point has no finite image; the result is the origin, not infinities.
  const float inv = std::fabs(w) > 1e-12f ? 1.0f / w : 0.0f;
  return {x * inv, y * inv, z * inv};
}

Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vector3 Matrix4::MultiplyVector(Vector3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Bounds Bounds::Transformed(const Matrix4& m) const {
  Bounds b;
  b.center = m.MultiplyPoint3x4(center);
  // Extents of a rotated box: the absolute matrix applied to the half sizes.
  b.extents = {std::fabs(m.at(0, 0)) * extents.x + std::fabs(m.at(0, 1)) * extents.y + std::fabs(m.at(0, 2)) * extents.z,
               std::fabs(m.at(1, 0)) * extents.x + std::fabs(m.at(1, 1)) * extents.y + std::fabs(m.at(1, 2)) * extents.z,
               std::fabs(m.at(2, 0)) * extents.x + std::fabs(m.at(2, 1)) * extents.y + std::fabs(m.at(2, 2)) * extents.z};
  return b;
}

// A default Bounds is a point at the origin and would be enclosed too, so start from the first
// real box.
void Bounds::Encapsulate(const Bounds& o) {
  const Vector3 lo{std::fmin(min().x, o.min().x), std::fmin(min().y, o.min().y), std::fmin(min().z, o.min().z)};
  const Vector3 hi{std::fmax(max().x, o.max().x), std::fmax(max().y, o.max().y), std::fmax(max().z, o.max().z)};
  // Both corners are worked out before this write, because min() and max() read center and
  // extents.
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

Frustum Frustum::FromMatrix(const Matrix4& vp) {
  Frustum f;
  auto row = [&](int r) { return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
  const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Clip space keeps -w <= x <= w, so row 3 plus or minus another row gives one inward plane. A
  // zero normal yields a plane that rejects nothing.
  auto make = [](std::array<float, 4> a, std::array<float, 4> b, float sign) {
    Plane p;
    const float nx = a[0] + sign * b[0], ny = a[1] + sign * b[1], nz = a[2] + sign * b[2], d = a[3] + sign * b[3];
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float inv = len > 0 ? 1.0f / len : 0.0f;
    p.normal = {nx * inv, ny * inv, nz * inv};
    p.d = d * inv;
    return p;
  };
  f.planes = {make(r3, r0, 1), make(r3, r0, -1), make(r3, r1, 1), make(r3, r1, -1), make(r3, r2, 1), make(r3, r2, -1)};
  return f;
}

bool Frustum::Intersects(const Bounds& b) const {
  for (const Plane& p : planes) {
    // The box's reach along the normal: extents (2, 1, 1) and normal (1, 0, 0) give 2, so a centre
    // at distance -1.5 stays and one at -3 is out.
    const float r = std::fabs(p.normal.x) * b.extents.x + std::fabs(p.normal.y) * b.extents.y +
                    std::fabs(p.normal.z) * b.extents.z;
    if (p.Distance(b.center) < -r) return false;
  }
  return true;
}

}  // namespace engine
