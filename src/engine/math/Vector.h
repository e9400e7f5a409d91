// Value types for positions, directions and rotations, with the few operations the game uses.
#pragma once

#include <cmath>

namespace engine {

// A pair of floats, used for example for screen pixels and wheel notches; it starts at zero.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Compares the floats exactly, with no tolerance.
  constexpr bool operator==(const Vector2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

// Three floats that start at zero. Products of two vectors are named functions, so * with a number
// can only mean scaling.
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // A zero divisor is not checked and gives infinities or NaN; Normalized() tests the length
  // before it divides.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  // Exact comparison: the physics step relies on it to notice even the smallest change of a
  // collider's centre, size or bounds.
  constexpr bool operator==(const Vector3&) const = default;

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // Avoids the square root; use it to compare against a squared limit.
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  // A vector no longer than 1e-6 gives zero instead of a division by almost nothing, so the result
  // is not always of unit length.
  Vector3 Normalized() const {
    const float len = Length();
    return len > 1e-6f ? *this / len : Vector3{};
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order matters, since swapping the arguments flips the sign. Cross(Up(), Forward()) is (1,
  // 0, 0), which LookRotation uses as the right-hand axis.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
  // t is not clamped: 0 gives a, and values outside 0 to 1 run past the ends.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
};

// Four float channels; a default colour is opaque white.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
};

// Unit quaternion; Euler angles are degrees applied in the order z, x, y (as the
// scenes are authored).
struct Quaternion {
  // The default is the identity, which turns nothing.
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quaternion&) const = default;

  static constexpr Quaternion Identity() { return {}; }
  static Quaternion Euler(Vector3 degrees);
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  // Spherical interpolation along the shorter arc.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // For unit quaternions this is the cosine of half the angle between the rotations, negative when
  // the two lie on opposite signs.
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(Quaternion a, Quaternion b);

  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  // The conjugate, which is the inverse only at unit length; call Normalized() first if the length
  // may have drifted.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Quaternion Normalized() const;
  Vector3 EulerAngles() const;
};

namespace mathf {
constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;
// NaN fails both comparisons and is passed through.
constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Does not clamp t: Lerp(2, 6, 1.5) is 8. Combine it with Clamp01 to stay between the ends.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace mathf

}  // namespace engine
