// Quaternion operations.
#include "engine/math/Vector.h"

#include <algorithm>

namespace engine {

Quaternion Quaternion::Euler(Vector3 d) {
  // Rotation order z, then x, then y: q = qy * qx * qz.
  const Quaternion qx = AngleAxis(d.x, {1, 0, 0});
  const Quaternion qy = AngleAxis(d.y, {0, 1, 0});
  const Quaternion qz = AngleAxis(d.z, {0, 0, 1});
  return (qy * qx * qz).Normalized();
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  // A zero axis normalizes to zero, which leaves (0, 0, 0, cos(half)) and not a unit quaternion,
  // so callers must give a real direction.
  const Vector3 n = axis.Normalized();
  const float half = degrees * mathf::kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  // Normalized() returns exactly zero for a tiny vector, so this catches a forward with no
  // direction.
  if (f.SqrLength() < 1e-12f) return Identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // Up and forward are parallel here. Looking straight up with the default up gives r = (1, 0, 0),
  // u = (0, 0, -1), and a turn of -90 degrees about x.
  if (r.SqrLength() < 1e-12f) r = {1, 0, 0};
  const Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Here s is four times w. The other branches divide by the largest of x, y and z instead,
  // because w nears zero at a half turn: forward (0, 0, -1) has trace -1, takes the m11 branch
  // with s = 4 and gives (0, 1, 0, 0).
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  float cosTheta = Dot(a, b);
  if (cosTheta < 0) {  // take the shorter arc
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Nearly equal rotations make sinTheta close to zero, so the weights below would lose precision
  // or divide by zero. A straight blend, normalized again, is close enough.
  if (cosTheta > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
  }
  const float theta = std::acos(std::clamp(cosTheta, -1.0f, 1.0f));
  const float sinTheta = std::sin(theta);
  // For a 90 degree turn theta is 45 degrees, and at t = 0.5 both weights are about 0.541. t is
  // not clamped.
  const float wa = std::sin((1 - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, so the sign is dropped. The upper limit keeps rounding from
  // pushing acos out of its domain. The result lies between 0 and 180 degrees.
  const float d = std::min(std::abs(Dot(a, b)), 1.0f);
  return 2.0f * std::acos(d) * mathf::kRad2Deg;
}

// The product applies o first and this rotation second, so the order of factors matters.
Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Equals q * v * conjugate(q) with two cross products, which holds only for a unit quaternion.
Vector3 Quaternion::operator*(Vector3 v) const {
  const Vector3 u{x, y, z};
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Normalized() const {
  const float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-9f) return Identity();
  return {x / len, y / len, z / len, w / len};
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): q = qy * qx * qz.
  const float sinX = 2 * (w * x - y * z);
  float ex;
  // Rounding can carry the sine slightly past 1, where asin would return NaN.
  if (std::abs(sinX) >= 1) {
    ex = std::copysign(90.0f, sinX);
  } else {
    ex = std::asin(sinX) * mathf::kRad2Deg;
  }
  const float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * mathf::kRad2Deg;
  const float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * mathf::kRad2Deg;
  // Negative angles move up one turn: -90 becomes 270.
  auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace engine
