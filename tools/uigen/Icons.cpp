/*
 * Draws the icons in memory and saves them as square PNG files of 128 pixels a side. Small
 * functions return signed distances, negative inside a shape and positive outside, in units of the
 * canvas side; Canvas::Shape turns such a distance into coverage and blends a colour over what is
 * there. An icon function is therefore a list of layers from back to front, and swapping two calls
 * can hide one. WriteIcons gives each picture a fresh canvas, draws it and writes it under UI or
 * Panel/Disaster, the paths by which the panel templates name their textures.
 */
#include "Icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/resources/Assets.h"
#include "engine/resources/Png.h"

namespace uigen {
namespace {

using engine::Color;

constexpr float kPi = 3.14159265f;

struct P {
  float x, y;
};

// A canvas in unit coordinates: (0, 0) top left, (1, 1) bottom right. Shapes are painted
// over each other with coverage from their signed distance (smooth one-pixel edges).
class Canvas {
 public:
  explicit Canvas(int size) : n_(size), px_(static_cast<std::size_t>(size * size), Color{0, 0, 0, 0}) {}

  void Shape(const std::function<float(P)>& sdf, Color c) {
    const float aa = 1.0f / static_cast<float>(n_);
    for (int y = 0; y < n_; ++y) {
      for (int x = 0; x < n_; ++x) {
        const P p{(static_cast<float>(x) + 0.5f) / static_cast<float>(n_), (static_cast<float>(y) + 0.5f) / static_cast<float>(n_)};
        const float d = sdf(p);
        // Half coverage falls on the outline, and the ramp is one pixel wide: at size 128 a
        // distance of 0 gives 0.5, -1/256 or less gives 1, and 1/256 or more gives 0.
        const float cover = std::clamp(0.5f - d / aa, 0.0f, 1.0f) * c.a;
        if (cover <= 0) continue;
        Color& dst = px_[static_cast<std::size_t>(y * n_ + x)];
        // Source-over blending with colours stored unmultiplied, hence the division by the new
        // alpha: half-covered white over opaque black gives alpha 0.5 + 1 * 0.5 = 1 and red 0.5.
        // On an empty pixel the old colour has weight 0 and the new one is kept whole.
        const float a = cover + dst.a * (1 - cover);
        if (a <= 0) continue;
        dst.r = (c.r * cover + dst.r * dst.a * (1 - cover)) / a;
        dst.g = (c.g * cover + dst.g * dst.a * (1 - cover)) / a;
        dst.b = (c.b * cover + dst.b * dst.a * (1 - cover)) / a;
        dst.a = a;
      }
    }
  }

  bool Write(const std::filesystem::path& file, const std::string& name) const {
    auto t = engine::Texture::Create(n_, n_, name);
    for (int y = 0; y < n_; ++y) {
      for (int x = 0; x < n_; ++x) t->SetPixel(x, y, px_[static_cast<std::size_t>(y * n_ + x)]);
    }
    std::filesystem::create_directories(file.parent_path());
    return engine::png::WriteFile(*t, file);
  }

 private:
  int n_;
  std::vector<Color> px_;
};

Color Rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

float Len(P p) { return std::sqrt(p.x * p.x + p.y * p.y); }

auto Circle(P c, float r) {
  return [=](P p) { return Len({p.x - c.x, p.y - c.y}) - r; };
}
// w is the full width of the band, half on each side of r: r 0.1 and w 0.05 cover radii 0.075 to
// 0.125.
auto Ring(P c, float r, float w) {
  return [=](P p) { return std::fabs(Len({p.x - c.x, p.y - c.y}) - r) - w * 0.5f; };
}
auto Box(P c, float hw, float hh, float round = 0) {
  return [=](P p) {
    const float dx = std::fabs(p.x - c.x) - hw + round, dy = std::fabs(p.y - c.y) - hh + round;
    return Len({std::max(dx, 0.0f), std::max(dy, 0.0f)}) + std::min(std::max(dx, dy), 0.0f) - round;
  };
}
auto Segment(P a, P b, float w) {
  return [=](P p) {
    const P pa{p.x - a.x, p.y - a.y}, ba{b.x - a.x, b.y - a.y};
    // h is the place of the nearest point along the segment; clamping it to 0..1 gives round ends.
    // The two ends must differ, as the squared length is the divisor.
    const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - w * 0.5f;
  };
}
// A filled polygon (even-odd), distance to its outline.
auto Poly(std::vector<P> v) {
  return [v](P p) {
    float d = 1e9f;
    bool inside = false;
    // j trails i by one and begins at the last point, which closes the outline without repeating
    // the first point in the list.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      const P a = v[j], b = v[i];
      const P pa{p.x - a.x, p.y - a.y}, ba{b.x - a.x, b.y - a.y};
      const float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
      d = std::min(d, Len({pa.x - ba.x * h, pa.y - ba.y * h}));
      // Counts the edges crossed by a ray going right from p. Comparing both ends with the same
      // strict test counts a shared corner once where the outline passes through it, and also
      // rules out level edges, whose height would be a zero divisor.
      if (((a.y > p.y) != (b.y > p.y)) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
  };
}
// Alternates the outer radius r1 and the inner r2, so 5 points make 10 corners, 36 degrees apart.
// y grows downward, so the default turn puts the first tip at the top.
std::vector<P> Star(P c, float r1, float r2, int points, float turn = -kPi / 2) {
  std::vector<P> v;
  for (int i = 0; i < points * 2; ++i) {
    const float a = turn + static_cast<float>(i) * kPi / static_cast<float>(points);
    const float r = i % 2 == 0 ? r1 : r2;
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return v;
}

const Color kWhite = Rgb(255, 255, 255);
const Color kGold = Rgb(255, 196, 46);
const Color kGoldDark = Rgb(214, 140, 20);
const Color kInk = Rgb(62, 48, 38);

void Coin(Canvas& c) {
  c.Shape(Circle({0.5f, 0.5f}, 0.46f), kGoldDark);
  c.Shape(Circle({0.5f, 0.5f}, 0.38f), kGold);
  c.Shape(Box({0.5f, 0.5f}, 0.05f, 0.2f, 0.03f), kGoldDark);
}
void StarIcon(Canvas& c) {
  // The centre lies below the middle because the star reaches farther up than down: its tips span
  // y 0.08 to about 0.91.
  c.Shape(Poly(Star({0.5f, 0.54f}, 0.46f, 0.2f, 5)), kGoldDark);
  c.Shape(Poly(Star({0.5f, 0.54f}, 0.36f, 0.16f, 5)), Rgb(255, 122, 89));
}
void Gear(Canvas& c) {
  c.Shape(Poly(Star({0.5f, 0.5f}, 0.46f, 0.36f, 8, 0)), kWhite);
  c.Shape(Circle({0.5f, 0.5f}, 0.15f), Rgb(80, 120, 200));
}
void Trophy(Canvas& c) {
  c.Shape(Box({0.5f, 0.36f}, 0.24f, 0.2f, 0.1f), kGold);
  c.Shape(Ring({0.25f, 0.36f}, 0.1f, 0.05f), kGold);
  c.Shape(Ring({0.75f, 0.36f}, 0.1f, 0.05f), kGold);
  c.Shape(Box({0.5f, 0.64f}, 0.05f, 0.1f), kGold);
  c.Shape(Box({0.5f, 0.8f}, 0.2f, 0.06f, 0.02f), kGoldDark);
}
void Envelope(Canvas& c) {
  c.Shape(Box({0.5f, 0.52f}, 0.4f, 0.28f, 0.04f), kWhite);
  c.Shape(Segment({0.14f, 0.3f}, {0.5f, 0.58f}, 0.06f), Rgb(240, 120, 60));
  c.Shape(Segment({0.86f, 0.3f}, {0.5f, 0.58f}, 0.06f), Rgb(240, 120, 60));
}
void Stairs(Canvas& c) {
  c.Shape(Poly({{0.12f, 0.88f}, {0.12f, 0.7f}, {0.32f, 0.7f}, {0.32f, 0.5f}, {0.52f, 0.5f}, {0.52f, 0.3f},
                {0.72f, 0.3f}, {0.72f, 0.12f}, {0.88f, 0.12f}, {0.88f, 0.88f}}),
          kWhite);
}
void Rocket(Canvas& c) {
  c.Shape(Poly({{0.5f, 0.06f}, {0.68f, 0.3f}, {0.68f, 0.7f}, {0.32f, 0.7f}, {0.32f, 0.3f}}), kWhite);
  c.Shape(Poly({{0.32f, 0.5f}, {0.16f, 0.78f}, {0.32f, 0.72f}}), Rgb(255, 90, 80));
  c.Shape(Poly({{0.68f, 0.5f}, {0.84f, 0.78f}, {0.68f, 0.72f}}), Rgb(255, 90, 80));
  c.Shape(Circle({0.5f, 0.38f}, 0.08f), Rgb(80, 160, 240));
  c.Shape(Poly({{0.4f, 0.72f}, {0.5f, 0.94f}, {0.6f, 0.72f}}), kGold);
}
void Camera(Canvas& c) {
  c.Shape(Box({0.5f, 0.56f}, 0.4f, 0.26f, 0.06f), kWhite);
  c.Shape(Box({0.36f, 0.26f}, 0.1f, 0.06f, 0.02f), kWhite);
  c.Shape(Circle({0.5f, 0.56f}, 0.17f), Rgb(70, 90, 120));
  c.Shape(Circle({0.5f, 0.56f}, 0.09f), Rgb(150, 200, 255));
}
void Cross(Canvas& c) {
  c.Shape(Segment({0.25f, 0.25f}, {0.75f, 0.75f}, 0.14f), kWhite);
  c.Shape(Segment({0.75f, 0.25f}, {0.25f, 0.75f}, 0.14f), kWhite);
}
void Lock(Canvas& c) {
  // Drawn before the body, which starts at y 0.42 and hides the lower half of the ring.
  c.Shape(Ring({0.5f, 0.4f}, 0.18f, 0.08f), Rgb(230, 230, 235));
  c.Shape(Box({0.5f, 0.64f}, 0.3f, 0.22f, 0.05f), Rgb(230, 230, 235));
  c.Shape(Circle({0.5f, 0.6f}, 0.06f), kInk);
  c.Shape(Box({0.5f, 0.7f}, 0.025f, 0.08f), kInk);
}
void Note(Canvas& c) {
  c.Shape(Circle({0.32f, 0.74f}, 0.13f), kWhite);
  c.Shape(Circle({0.72f, 0.66f}, 0.13f), kWhite);
  c.Shape(Box({0.42f, 0.44f}, 0.035f, 0.3f), kWhite);
  c.Shape(Box({0.82f, 0.36f}, 0.035f, 0.3f), kWhite);
  c.Shape(Poly({{0.39f, 0.14f}, {0.86f, 0.06f}, {0.86f, 0.2f}, {0.39f, 0.28f}}), kWhite);
}
void Speaker(Canvas& c) {
  c.Shape(Poly({{0.12f, 0.38f}, {0.3f, 0.38f}, {0.54f, 0.16f}, {0.54f, 0.84f}, {0.3f, 0.62f}, {0.12f, 0.62f}}), kWhite);
  // Left of x 0.62 the distance is at least 0.62 - p.x, which is positive, so the ring is cut
  // there and only the arc on the right remains.
  c.Shape([](P p) {
    const float d = Ring({0.5f, 0.5f}, 0.3f, 0.06f)(p);
    return p.x < 0.62f ? std::max(d, 0.62f - p.x) : d;
  }, kWhite);
}
void Worker(Canvas& c) {
  c.Shape(Circle({0.5f, 0.42f}, 0.22f), Rgb(255, 214, 170));
  c.Shape(Poly({{0.24f, 0.36f}, {0.3f, 0.18f}, {0.5f, 0.1f}, {0.7f, 0.18f}, {0.76f, 0.36f}}), kGold);
  c.Shape(Box({0.5f, 0.36f}, 0.32f, 0.03f, 0.02f), kGoldDark);
  c.Shape(Box({0.5f, 0.86f}, 0.3f, 0.14f, 0.12f), Rgb(70, 130, 220));
}
void Hammer(Canvas& c) {
  c.Shape(Segment({0.3f, 0.8f}, {0.64f, 0.36f}, 0.1f), Rgb(190, 130, 70));
  c.Shape(Poly({{0.46f, 0.2f}, {0.66f, 0.08f}, {0.9f, 0.38f}, {0.7f, 0.5f}}), Rgb(210, 215, 225));
}
void Film(Canvas& c) {
  c.Shape(Box({0.5f, 0.5f}, 0.4f, 0.3f, 0.06f), kWhite);
  c.Shape(Poly({{0.42f, 0.36f}, {0.66f, 0.5f}, {0.42f, 0.64f}}), Rgb(255, 100, 80));
}
void Ten(Canvas& c) {
  for (int i = 0; i < 4; ++i) {
    const float y = 0.8f - static_cast<float>(i) * 0.16f;
    c.Shape(Box({0.5f, y}, 0.3f - static_cast<float>(i) * 0.03f, 0.065f, 0.02f), i % 2 ? Rgb(255, 220, 160) : kWhite);
  }
  c.Shape(Poly({{0.5f, 0.04f}, {0.7f, 0.22f}, {0.3f, 0.22f}}), kGold);
}
void Clock(Canvas& c) {
  c.Shape(Circle({0.5f, 0.5f}, 0.4f), kWhite);
  c.Shape(Ring({0.5f, 0.5f}, 0.36f, 0.05f), Rgb(70, 130, 220));
  c.Shape(Segment({0.5f, 0.5f}, {0.5f, 0.26f}, 0.045f), kInk);
  c.Shape(Segment({0.5f, 0.5f}, {0.68f, 0.6f}, 0.04f), kInk);
  c.Shape(Circle({0.5f, 0.5f}, 0.05f), kGold);
}
// Three courses of bricks, the middle one offset by half a brick.
void Brick(Canvas& c) {
  const Color brick = Rgb(214, 110, 70), mortar = Rgb(250, 236, 220);
  c.Shape(Box({0.5f, 0.5f}, 0.44f, 0.34f, 0.04f), mortar);
  for (int row = 0; row < 3; ++row) {
    const float y = 0.27f + 0.23f * static_cast<float>(row);
    const float shift = row == 1 ? 0.2f : 0;
    // Tries one brick more on each side than fits, clipped to 0.1..0.9. The middle course has
    // centres 0.1, 0.5, 0.9 and 1.3, which gives a half brick from 0.1 to 0.28, a whole one and
    // another half.
    for (int i = -1; i < 3; ++i) {
      const float x = 0.1f + shift + 0.4f * static_cast<float>(i) + 0.2f;
      const float left = std::max(0.1f, x - 0.18f), right = std::min(0.9f, x + 0.18f);
      // Drops what clipping leaves empty: in the outer courses the first brick would run from 0.1
      // to 0.08.
      if (right - left < 0.05f) continue;
      c.Shape(Box({(left + right) * 0.5f, y}, (right - left) * 0.5f, 0.095f, 0.02f), brick);
    }
  }
}
void Hand(Canvas& c) {
  c.Shape(Box({0.5f, 0.3f}, 0.08f, 0.22f, 0.08f), kWhite);
  c.Shape(Box({0.52f, 0.66f}, 0.26f, 0.22f, 0.12f), kWhite);
  c.Shape(Ring({0.5f, 0.16f}, 0.14f, 0.04f), Rgb(255, 220, 120));
}

// The disaster pictures: 1 on the bar (round), 2 the arrival (with a warning ring),
// 3 in the damage messages (square tile).
void DisasterShape(Canvas& c, int type) {
  // Draws over what the canvas holds, so the background has to be there first. Types 0, 1 and 2
  // have their own case and other numbers give the meteorite.
  switch (type) {
    case 0:  // hurricane: a spiral of arcs
      for (int i = 0; i < 4; ++i) {
        const float r = 0.08f + static_cast<float>(i) * 0.07f;
        const float off = static_cast<float>(i) * 0.03f;
        c.Shape([=](P p) {
          const float d = Ring({0.5f + off, 0.5f}, r, 0.045f)(p);
          // Adding 0.02 thins half of each ring from 0.045 to 0.005; the half changes from one
          // ring to the next, which gives the look of a spiral.
          return (i % 2 == 0 ? p.y > 0.5f : p.y < 0.5f) ? d + 0.02f : d;
        }, kWhite);
      }
      break;
    case 1:  // thunderstorm: cloud and bolt
      c.Shape(Circle({0.36f, 0.4f}, 0.14f), Rgb(225, 230, 240));
      c.Shape(Circle({0.56f, 0.34f}, 0.18f), Rgb(225, 230, 240));
      c.Shape(Box({0.5f, 0.46f}, 0.26f, 0.08f, 0.08f), Rgb(225, 230, 240));
      c.Shape(Poly({{0.52f, 0.5f}, {0.38f, 0.72f}, {0.5f, 0.72f}, {0.42f, 0.92f}, {0.66f, 0.64f}, {0.54f, 0.64f}, {0.62f, 0.5f}}),
              kGold);
      break;
    case 2:  // earthquake: cracked ground
      c.Shape(Box({0.5f, 0.68f}, 0.38f, 0.16f, 0.04f), Rgb(170, 120, 80));
      c.Shape(Poly({{0.48f, 0.52f}, {0.56f, 0.6f}, {0.46f, 0.7f}, {0.56f, 0.84f}, {0.5f, 0.84f}, {0.4f, 0.7f}, {0.5f, 0.6f}, {0.42f, 0.52f}}),
              kInk);
      c.Shape(Segment({0.2f, 0.34f}, {0.3f, 0.24f}, 0.04f), kWhite);
      c.Shape(Segment({0.8f, 0.34f}, {0.7f, 0.24f}, 0.04f), kWhite);
      break;
    default:  // meteorite: a rock with a fiery tail
      c.Shape(Poly({{0.18f, 0.14f}, {0.64f, 0.44f}, {0.46f, 0.62f}}), Rgb(255, 150, 60, 0.9f));
      c.Shape(Circle({0.6f, 0.62f}, 0.17f), Rgb(140, 100, 80));
      c.Shape(Circle({0.55f, 0.58f}, 0.04f), Rgb(100, 70, 55));
      c.Shape(Circle({0.66f, 0.68f}, 0.03f), Rgb(100, 70, 55));
      break;
  }
}

// Indexed by the type, in the order of the cases above and of the letters A to D in WriteIcons.
const Color kDisasterColor[4] = {Rgb(86, 150, 214), Rgb(96, 90, 170), Rgb(190, 120, 60), Rgb(214, 80, 60)};

}  // namespace

bool WriteIcons(const std::filesystem::path& root) {
  struct Icon {
    const char* name;
    void (*draw)(Canvas&);
  };
  // The name is both the file name and the texture name, and the panel templates refer to it as in
  // "UI/Coin", so a rename here needs one there.
  const Icon icons[] = {{"Coin", Coin},     {"Star", StarIcon},   {"Gear", Gear},       {"Trophy", Trophy},
                        {"Envelope", Envelope}, {"Stairs", Stairs}, {"Rocket", Rocket},   {"Camera", Camera},
                        {"Cross", Cross},   {"Lock", Lock},       {"Note", Note},       {"Speaker", Speaker},
                        {"Worker", Worker}, {"Hammer", Hammer},   {"Film", Film},       {"Ten", Ten},
                        {"Hand", Hand},     {"Brick", Brick},   {"Clock", Clock}};
  bool ok = true;
  for (const Icon& i : icons) {
    Canvas c(128);
    i.draw(c);
    // The write stands before ok, so one failure is remembered and the remaining icons are still
    // tried.
    ok = c.Write(root / "UI" / (std::string(i.name) + ".png"), i.name) && ok;
  }
  // A soft round spot (joystick base and knob, badges).
  {
    Canvas c(128);
    c.Shape(Circle({0.5f, 0.5f}, 0.48f), kWhite);
    ok = c.Write(root / "UI" / "Round.png", "Round") && ok;
  }
  const char* names = "ABCD";
  for (int t = 0; t < 4; ++t) {
    for (int k = 1; k <= 3; ++k) {
      Canvas c(128);
      const Color bg = kDisasterColor[t];
      if (k == 1) c.Shape(Circle({0.5f, 0.5f}, 0.48f), bg);
      if (k == 2) {
        c.Shape(Circle({0.5f, 0.5f}, 0.48f), Rgb(230, 60, 50));
        c.Shape(Circle({0.5f, 0.5f}, 0.42f), bg);
      }
      if (k == 3) c.Shape(Box({0.5f, 0.5f}, 0.46f, 0.46f, 0.12f), bg);
      DisasterShape(c, t);
      const std::string name = std::string(1, names[t]) + std::to_string(k);
      ok = c.Write(root / "Panel" / "Disaster" / (name + ".png"), name) && ok;
    }
  }
  return ok;
}

}  // namespace uigen
