/*
 * Holds stateless geometry and text parsing next to a few members that depend on the screen. Init
 * and the Pos3D2 methods read the current screen size and scale it to the reference resolution,
 * with worldToViewport supplying the camera's view. The XZ helpers reuse the XY ones by exchanging
 * axes, and String2DateTime builds on Str2Int and DateTime::IsValid. Bad input does not throw
 * here: it yields zero, a zero vector or a default date.
 */
#include "game/presentation/MathHandle.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {
namespace {

constexpr float kReferenceHeight = CommonHandle::ReferenceResolution.y;
// A landscape panel is the portrait one turned: its height is the reference width.
constexpr float kReferenceWidth = CommonHandle::ReferenceResolution.x;

// The ends may come in either order and both count as inside.
bool Between(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }

engine::Vector3 SwapYZ(engine::Vector3 v) { return {v.x, v.z, v.y}; }

}  // namespace

bool DateTime::IsValid() const {
  // The month must be checked before it indexes kDays below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 does not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int maxDay = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= maxDay && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

float MathHandle::ScreenWidth() const { return static_cast<float>(engine::Engine::Get().app().screen.width); }
float MathHandle::ScreenHeight() const { return static_cast<float>(engine::Engine::Get().app().screen.height); }

void MathHandle::Init() {
  // The height stays at the reference and the width follows the screen's shape: a 1000 x 2000
  // screen gives a width of half the reference height. This is computed once, so a later resize
  // needs another Init.
  PanelReferenceResolution = {kReferenceHeight / ScreenHeight() * ScreenWidth(), kReferenceHeight};
}

// Solves y = m * x + c for both lines, then accepts the point only if it lies on both segments.
// For (0,0)-(2,2) and (0,2)-(2,0), mA = 1, cA = 0, mB = -1, cB = 2, so x = -2 / -2 = 1 and y = 1.
// A zero vector stands for no crossing.
engine::Vector3 MathHandle::GetIntersectionXY(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2) {
  const bool aVertical = a1.x == a2.x;
  const bool bVertical = b1.x == b2.x;
  if ((aVertical && bVertical) || (a1.y == a2.y && b1.y == b2.y)) return {};
  // Not finite when b is vertical, but then the branches below use only b1.x and a's line.
  const float mB = (b2.y - b1.y) / (b2.x - b1.x);
  const float cB = b1.y - b1.x * mB;
  float x, y;
  if (!aVertical) {
    const float mA = (a2.y - a1.y) / (a2.x - a1.x);
    const float cA = a1.y - a1.x * mA;
    if (!bVertical) {
      // Equal slopes divide by zero here; the infinite or NaN result then fails the range test
      // below.
      x = (cA - cB) / (mB - mA);
      y = mB * x + cB;
    } else {
      x = b1.x;
      y = mA * x + cA;
    }
  } else {
    x = a1.x;
    y = mB * x + cB;
  }
  if (Between(x, a1.x, a2.x) && Between(y, a1.y, a2.y) && Between(x, b1.x, b2.x) && Between(y, b1.y, b2.y)) {
    return {x, y, 0};
  }
  return {};
}

engine::Vector3 MathHandle::GetIntersectionXZ(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2) {
  // SwapYZ is its own inverse, so the outer call turns the result back; its height is 0.
  return SwapYZ(GetIntersectionXY(SwapYZ(a1), SwapYZ(a2), SwapYZ(b1), SwapYZ(b2)));
}

engine::Vector2 MathHandle::RotaFormCenterXY(float angle, Vector2 v) {
  // Degrees to radians. A positive angle turns +x towards +y: 90 takes (1, 0) to (0, 1).
  const float a = angle * 0.017453292f;
  return {v.x * std::cos(a) - v.y * std::sin(a), v.y * std::cos(a) + v.x * std::sin(a)};
}

engine::Vector3 MathHandle::RotaFormCenterXY(float angle, Vector3 v) {
  const Vector2 r = RotaFormCenterXY(angle, Vector2{v.x, v.y});
  return {r.x, r.y, v.z};
}

engine::Vector3 MathHandle::RotaFormCenterXZ(float angle, Vector3 v) {
  const Vector2 r = RotaFormCenterXY(angle, Vector2{v.x, v.z});
  return {r.x, v.y, r.y};
}

engine::Vector3 MathHandle::Pos3D2Panel(Vector3 world) const {
  const Vector3 uv = worldToViewport ? worldToViewport(world) : Vector3{0.5f, 0.5f, 0};
  // The panel's origin is its centre: viewport (0.5, 0.5) gives (0, 0), and (1, 1) gives half the
  // panel's width and height. Without a camera function the centre is returned.
  return {(uv.x - 0.5f) * (kReferenceHeight / ScreenHeight() * ScreenWidth()), (uv.y - 0.5f) * kReferenceHeight, 0};
}

engine::Vector3 MathHandle::Pos3D2PanelLandscape(Vector3 world) const {
  const Vector3 uv = worldToViewport ? worldToViewport(world) : Vector3{0.5f, 0.5f, 0};
  return {(uv.x - 0.5f) * (kReferenceWidth / ScreenHeight() * ScreenWidth()), (uv.y - 0.5f) * kReferenceWidth, 0};
}

engine::Vector3 MathHandle::Pos3D2PanelLandscapeWidth2248(Vector3 world) const {
  const Vector3 uv = worldToViewport ? worldToViewport(world) : Vector3{0.5f, 0.5f, 0};
  // Here the width is the fixed side and the height follows the screen's shape, the reverse of the
  // two methods above.
  return {(uv.x - 0.5f) * kReferenceHeight, (uv.y - 0.5f) * (kReferenceHeight / ScreenWidth() * ScreenHeight()), 0};
}

int MathHandle::Str2Int(const std::string& text) {
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // Surrounding blanks are allowed, as in the stored texts' usual number format.
  while (first != last && std::isspace(static_cast<unsigned char>(*first))) ++first;
  while (last != first && std::isspace(static_cast<unsigned char>(last[-1]))) --last;
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole trimmed text must be a number in int range: " 42 " gives 42, while "42px" and
  // "3000000000" give 0.
  return ec == std::errc{} && ptr == last && first != last ? value : 0;
}

float MathHandle::Str2Float(const std::string& text) {
  // Decimal only: strtof would also take blanks, hex, "inf" and "nan".
  const char* first = text.data();
  const char* const last = text.data() + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  const char* p = first;
  // A minus counts only at the very start of the text, so "+-5" is refused.
  if (p != last && *p == '-' && p == text.data()) ++p;
  const auto digits = [&] {
    const char* const start = p;
    while (p != last && *p >= '0' && *p <= '9') ++p;
    return p != start;
  };
  bool mantissa = digits();
  if (p != last && *p == '.') {
    ++p;
    // digits() must run first because it also moves p past the fraction; the other order would
    // skip it for "1.5". Digits on one side of the point are enough, so "5." and ".5" pass but "."
    // does not.
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return 0;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) ++p;
    if (!digits()) return 0;
  }
  if (p != last) return 0;
  float value = 0;
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  return ec == std::errc{} && end == last ? value : 0;
#else
  // A library without floating-point from_chars: a stream in the classic locale, so the
  // decimal point never follows the process's locale.
  std::istringstream in(std::string(first, last));
  in.imbue(std::locale::classic());
  in >> value;
  return in && std::isfinite(value) ? value : 0;
#endif
}

bool MathHandle::IsInSidePloy(const std::vector<Vector2>& polygon, Vector2 p) {
  bool inside = false;
  const std::size_t n = polygon.size();
  // j trails i and starts at the last corner, which closes the outline. For an empty polygon it
  // wraps round, but the loop body never runs.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vector2 pi = polygon[i];
    const Vector2 pj = polygon[j];
    // Each crossing to the left of p flips the result. The lower end of an edge is excluded and
    // the upper included, so a corner shared by two rising edges counts once, and level edges
    // never reach the division.
    if (((pi.y < p.y && p.y <= pj.y) || (pj.y < p.y && p.y <= pi.y)) && (pi.x <= p.x || pj.x <= p.x)) {
      if (p.x > pi.x + (p.y - pi.y) / (pj.y - pi.y) * (pj.x - pi.x)) inside = !inside;
    }
  }
  return inside;
}

// Rodrigues' rotation about an axis through the origin. The angle is in radians, unlike in the
// RotaFormCenter helpers, and the axis may have any non-zero length.
engine::Vector3 MathHandle::rtRoundLine(Vector3 axis, Vector3 p, float angle) {
  const Vector3 k = axis.Normalized();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = Vector3::Dot(k, p);
  return p * c + Vector3::Cross(k, p) * s + k * (t * (1 - c));
}

std::string MathHandle::DateTime2String(const DateTime& d) {
  return std::to_string(d.year) + "#" + std::to_string(d.month) + "#" + std::to_string(d.day) + "#" +
         std::to_string(d.hour) + "#" + std::to_string(d.minute) + "#" + std::to_string(d.second);
}

DateTime MathHandle::String2DateTime(const std::string& text) {
  if (text.empty()) {
    engine::Log::Info("传入字段为空");
    return {};
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t hash = text.find('#', start);
    // For the last part hash is npos, and substr cuts the oversized count at the end of the text.
    parts.push_back(text.substr(start, hash - start));
    if (hash == std::string::npos) break;
    start = hash + 1;
  }
  if (parts.size() != 6) {
    engine::Log::Info("解析格式不对");
    return {};
  }
  const DateTime d{Str2Int(parts[0]), Str2Int(parts[1]), Str2Int(parts[2]),
                   Str2Int(parts[3]), Str2Int(parts[4]), Str2Int(parts[5])};
  // Fields that form no real date give the default date instead of an invalid one.
  if (!d.IsValid()) {
    engine::Log::Info("解析格式不对");
    return {};
  }
  return d;
}

}  // namespace game
