#include "Textures.h"

#include <cmath>
#include <functional>
#include <string>

#include "Noise.h"
#include "engine/resources/Png.h"

namespace assetgen {
namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

struct Dir {
  float x, y, z;
};

Dir Normalize(Dir d) {
  const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / l, d.y / l, d.z / l};
}

// Writes an image from a colour function of the pixel; a whisper of noise breaks up
// banding in the gradients.
bool WriteImage(const std::filesystem::path& file, int w, int h, const std::function<Rgb(int, int)>& fn,
                std::uint32_t seed) {
  auto tex = engine::Texture::Create(w, h, file.stem().string());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = fn(x, y);
      const float dither = (Hash(x, y, 7, seed) - 0.5f) / 255.0f;
      std::uint8_t* p = &tex->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(Clamp01(c.r + dither) * 255));
      p[1] = static_cast<std::uint8_t>(std::lround(Clamp01(c.g + dither) * 255));
      p[2] = static_cast<std::uint8_t>(std::lround(Clamp01(c.b + dither) * 255));
      p[3] = 255;
    }
  }
  std::filesystem::create_directories(file.parent_path());
  return engine::png::WriteFile(*tex, file);
}

// ---- Sky -------------------------------------------------------------------------

const Dir kSun = Normalize({0.45f, 0.32f, 0.83f});

float SunDot(Dir d) { return std::fmax(0.0f, d.x * kSun.x + d.y * kSun.y + d.z * kSun.z); }

Rgb SkyA(Dir d) {  // on the ground: a fresh day with a band of soft clouds
  const float y = d.y;
  Rgb c;
  if (y >= 0) {
    c = Mix({0.80f, 0.89f, 0.97f}, {0.30f, 0.55f, 0.90f}, std::pow(Smooth(0, 0.75f, y), 0.8f));
    const float n = Fbm3(d.x * 3.2f, y * 7.0f, d.z * 3.2f, 5, 11);
    const float band = Smooth(0.015f, 0.10f, y) * (1 - Smooth(0.30f, 0.55f, y));
    const float cloud = Smooth(0.50f, 0.70f, n) * band;
    const float shade = Fbm3(d.x * 3.2f, y * 7.0f - 0.15f, d.z * 3.2f, 4, 11);
    const Rgb cloudColor = Mix({0.80f, 0.84f, 0.92f}, {1.0f, 0.99f, 0.97f}, Smooth(0.45f, 0.75f, shade));
    c = Mix(c, cloudColor, cloud * 0.9f);
  } else {
    const float t = Smooth(0, 0.45f, -y);
    const float fields = Fbm3(d.x * 6, d.y * 6, d.z * 6, 4, 5);
    c = Mix({0.80f, 0.89f, 0.97f}, Mix({0.42f, 0.58f, 0.44f}, {0.52f, 0.64f, 0.42f}, fields), t);
  }
  const float s = SunDot(d);
  return Add(c, Scale({1.0f, 0.93f, 0.78f}, std::pow(s, 400.0f) * 0.6f + std::pow(s, 24.0f) * 0.22f + std::pow(s, 4.0f) * 0.06f));
}

Rgb SkyB(Dir d) {  // above the clouds: deeper blue over a sea of cloud
  const float y = d.y;
  Rgb c;
  if (y >= 0) {
    c = Mix({0.74f, 0.86f, 0.98f}, {0.17f, 0.38f, 0.80f}, std::pow(Smooth(0, 0.7f, y), 0.7f));
    const float wisp = Fbm3(d.x * 2.0f, y * 14.0f, d.z * 2.0f, 5, 23);
    c = Mix(c, {0.96f, 0.97f, 1.0f}, Smooth(0.58f, 0.78f, wisp) * Smooth(0.08f, 0.2f, y) * (1 - Smooth(0.4f, 0.6f, y)) * 0.6f);
  } else {
    const float n = Fbm3(d.x * 5, d.y * 5, d.z * 5, 5, 31);
    const Rgb sea = Mix({0.78f, 0.83f, 0.91f}, {0.98f, 0.98f, 1.0f}, Smooth(0.35f, 0.75f, n));
    c = Mix({0.74f, 0.86f, 0.98f}, sea, Smooth(0, 0.25f, -y));
  }
  const float s = SunDot(d);
  return Add(c, Scale({1.0f, 0.95f, 0.82f}, std::pow(s, 400.0f) * 0.6f + std::pow(s, 24.0f) * 0.2f + std::pow(s, 4.0f) * 0.05f));
}

Rgb SkyC(Dir d) {  // the upper air: indigo above, a warm band along the horizon
  const float y = d.y;
  Rgb c;
  if (y >= 0) {
    const Rgb low = Mix({0.98f, 0.68f, 0.50f}, {0.55f, 0.45f, 0.72f}, Smooth(0, 0.12f, y));
    c = Mix(low, {0.09f, 0.11f, 0.33f}, Smooth(0.08f, 0.8f, y));
    const float cirrus = Fbm3(d.x * 1.5f, y * 18.0f, d.z * 1.5f, 5, 41);
    c = Mix(c, {0.98f, 0.76f, 0.72f}, Smooth(0.6f, 0.8f, cirrus) * Smooth(0.03f, 0.1f, y) * (1 - Smooth(0.25f, 0.45f, y)) * 0.45f);
  } else {
    const float n = Fbm3(d.x * 4, d.y * 4, d.z * 4, 4, 43);
    c = Mix({0.98f, 0.68f, 0.50f}, Mix({0.14f, 0.20f, 0.42f}, {0.20f, 0.28f, 0.50f}, n), Smooth(0, 0.2f, -y));
  }
  const float s = SunDot(d);
  return Add(c, Scale({1.0f, 0.78f, 0.55f}, std::pow(s, 300.0f) * 0.6f + std::pow(s, 20.0f) * 0.25f + std::pow(s, 4.0f) * 0.08f));
}

Rgb SkyD(Dir d) {  // space: stars above, the planet's thin blue edge below
  const float y = d.y;
  Rgb c{0.015f, 0.02f, 0.06f};
  if (y > -0.02f) {
    // Stars on a grid of directions; only the cell's centre lights up.
    const float k = 110;
    const float gx = d.x * k, gy = d.y * k, gz = d.z * k;
    const int cx = static_cast<int>(std::floor(gx)), cy = static_cast<int>(std::floor(gy)), cz = static_cast<int>(std::floor(gz));
    const float h = Hash(cx, cy, cz, 61);
    if (h > 0.985f) {
      const float fx = gx - static_cast<float>(cx) - 0.5f, fy = gy - static_cast<float>(cy) - 0.5f, fz = gz - static_cast<float>(cz) - 0.5f;
      const float dist = std::sqrt(fx * fx + fy * fy + fz * fz);
      const float b = Clamp01(1 - dist * 2.4f) * (0.5f + 0.5f * Hash(cx, cy, cz, 62));
      c = Add(c, Scale({0.95f, 0.95f, 1.0f}, b));
    }
    const float nebula = Fbm3(d.x * 2, d.y * 2, d.z * 2, 5, 67);
    c = Add(c, Scale({0.20f, 0.10f, 0.30f}, Smooth(0.55f, 0.8f, nebula) * 0.35f));
  } else {
    const float n = Fbm3(d.x * 6, d.y * 6, d.z * 6, 5, 71);
    c = Mix({0.04f, 0.09f, 0.20f}, {0.10f, 0.18f, 0.32f}, Smooth(0.4f, 0.8f, n));
  }
  const float limb = std::exp(-std::fabs(y + 0.015f) * 30.0f);
  return Add(c, Scale({0.30f, 0.55f, 0.95f}, limb * 0.8f));
}

// The direction a face pixel shows, as the renderer's sky shader maps faces.
Dir FaceDir(int face, float s, float t) {
  switch (face) {
    case 0: return Normalize({s, t, 1});    // Front, +z
    case 1: return Normalize({-s, t, -1});  // Back, -z
    case 2: return Normalize({1, t, -s});   // Left, +x
    case 3: return Normalize({-1, t, s});   // Right, -x
    default: return Normalize({s, -1, t});  // Down, -y
  }
}

}  // namespace

bool WriteSky(const std::filesystem::path& root) {
  const char* faces[5] = {"Front", "Back", "Left", "Right", "Down"};
  const std::function<Rgb(Dir)> stages[4] = {SkyA, SkyB, SkyC, SkyD};
  const char* letters[4] = {"A", "B", "C", "D"};
  // The renderer closes the top of the sky with the side faces' upper row, so each side
  // fades into its stage's plain zenith colour towards that row.
  const Rgb zenith[4] = {{0.30f, 0.55f, 0.90f}, {0.17f, 0.38f, 0.80f}, {0.09f, 0.11f, 0.33f}, {0.015f, 0.02f, 0.06f}};
  const int size = 256;
  bool ok = true;
  for (int st = 0; st < 4; ++st) {
    for (int f = 0; f < 5; ++f) {
      const auto file = root / "SkyBox" / letters[st] / (std::string(faces[f]) + ".png");
      ok &= WriteImage(file, size, size, [&](int x, int y) {
        // Pixel centres; rows run top first, so v grows upwards as 1 - row.
        const float s = (static_cast<float>(x) + 0.5f) / size * 2 - 1;
        const float t = 1 - (static_cast<float>(y) + 0.5f) / size * 2;
        const Rgb c = stages[st](FaceDir(f, s, t));
        return f == 4 ? c : Mix(c, zenith[st], Smooth(0.45f, 0.98f, t));
      }, static_cast<std::uint32_t>(st * 10 + f));
    }
  }
  return ok;
}

bool WriteSurfaces(const std::filesystem::path& root) {
  const int n = 128;
  const auto dir = root / "Textures";
  bool ok = true;

  // Running-bond bricks with light mortar.
  ok &= WriteImage(dir / "Brick.png", n, n, [&](int x, int y) {
    const int rowH = 16, brickW = 32;
    const int row = y / rowH;
    const int shifted = x + (row % 2) * (brickW / 2);
    const int col = (shifted / brickW) % (n / brickW);
    const int bx = shifted % brickW, by = y % rowH;
    const bool mortar = bx < 2 || by < 2;
    const float grain = TileFbm(static_cast<float>(x) / 8, static_cast<float>(y) / 8, n / 8, 3, 3);
    if (mortar) return Scale(Rgb{0.83f, 0.80f, 0.75f}, 0.92f + 0.12f * grain);
    const float tone = 0.86f + 0.26f * Hash(col, row, 0, 5);
    const float edge = 1 - 0.10f * (1 - Smooth(0, 4, static_cast<float>(std::min({bx - 2, by - 2, brickW - 1 - bx, rowH - 1 - by}))));
    return Scale(Rgb{0.74f, 0.38f, 0.27f}, tone * edge * (0.9f + 0.18f * grain));
  }, 101);

  // Concrete: soft blotches and fine speckle.
  ok &= WriteImage(dir / "Concrete.png", n, n, [&](int x, int y) {
    const float blot = TileFbm(static_cast<float>(x) / 32, static_cast<float>(y) / 32, n / 32, 4, 7);
    const float speck = Hash(x, y, 1, 9);
    return Scale(Rgb{0.76f, 0.76f, 0.74f}, 0.88f + 0.16f * blot + (speck > 0.97f ? -0.08f : 0.0f));
  }, 102);

  // Horizontal planks with wavy grain.
  ok &= WriteImage(dir / "Wood.png", n, n, [&](int x, int y) {
    const int plankH = 32;
    const int plank = y / plankH;
    const int py = y % plankH;
    if (py < 2) return Rgb{0.36f, 0.24f, 0.15f};
    const float warp = TileFbm(static_cast<float>(x) / 16, static_cast<float>(y) / 16, n / 16, 3, 11 + static_cast<std::uint32_t>(plank));
    const float ring = 0.5f + 0.5f * std::sin((static_cast<float>(py) + warp * 14) * 0.85f + Hash(plank, 0, 0, 13) * 6);
    const float tone = 0.9f + 0.15f * Hash(plank, 1, 0, 13);
    return Scale(Mix(Rgb{0.70f, 0.50f, 0.32f}, Rgb{0.58f, 0.39f, 0.24f}, ring * 0.7f), tone);
  }, 103);

  // Grass: patches of green and tiny lighter blades.
  ok &= WriteImage(dir / "Grass.png", n, n, [&](int x, int y) {
    const float patch = TileFbm(static_cast<float>(x) / 32, static_cast<float>(y) / 32, n / 32, 4, 17);
    const float blade = Hash(x, y / 2, 3, 19);
    Rgb c = Mix(Rgb{0.33f, 0.56f, 0.27f}, Rgb{0.47f, 0.70f, 0.33f}, patch);
    if (blade > 0.9f) c = Scale(c, 1.12f);
    if (blade < 0.06f) c = Scale(c, 0.86f);
    return c;
  }, 104);

  // Four window panes in light frames, the glass catching a diagonal reflection.
  ok &= WriteImage(dir / "GlassWindows.png", n, n, [&](int x, int y) {
    const int cell = n / 2;
    const int cx = x % cell, cy = y % cell;
    const int frame = 5;
    if (cx < frame || cy < frame || cx >= cell - frame || cy >= cell - frame) return Rgb{0.90f, 0.91f, 0.92f};
    if (std::abs(cx - cell / 2) < 2) return Rgb{0.84f, 0.86f, 0.88f};  // the mullion
    const float v = static_cast<float>(cy) / static_cast<float>(cell);
    Rgb glass = Mix(Rgb{0.58f, 0.76f, 0.90f}, Rgb{0.30f, 0.48f, 0.70f}, v);
    const float diag = static_cast<float>(cx + cy) / static_cast<float>(cell);
    const float streak = Smooth(0.55f, 0.65f, diag) * (1 - Smooth(0.75f, 0.85f, diag));
    return Add(glass, Scale({1, 1, 1}, streak * 0.18f));
  }, 105);

  // One storey of the outside staircase: a flight of steps rising left to right with its
  // handrail, on a dark steel frame.
  ok &= WriteImage(dir / "Stairs.png", n, n, [&](int x, int y) {
    const int up = n - 1 - y;  // rows run top first
    const int step = 16;
    const int tread = (x / step + 1) * step;  // top of the step above this column
    const float grain = TileFbm(static_cast<float>(x) / 16, static_cast<float>(y) / 16, n / 16, 3, 23);
    if (x < 4 || x >= n - 4 || up < 3 || up >= n - 3) return Rgb{0.28f, 0.31f, 0.36f};
    if (up < tread && up >= tread - 3) return Rgb{0.95f, 0.93f, 0.88f};  // the nosing catches the light
    if (up < tread && up >= tread - 26) return Scale(Rgb{0.72f, 0.72f, 0.7f}, 0.9f + 0.15f * grain);
    const int rail = x + 40;
    if (up >= rail && up < rail + 4) return Rgb{0.95f, 0.75f, 0.15f};
    if (x % 32 == 20 && up >= tread && up < rail) return Rgb{0.6f, 0.62f, 0.66f};  // the balusters
    return Scale(Rgb{0.42f, 0.46f, 0.52f}, 0.92f + 0.1f * grain);
  }, 106);

  // A broken storey, one repeat per floor: sooty, cracked glass with a band of yellow and
  // black hazard stripes across it, so damage reads from far off.
  ok &= WriteImage(dir / "Broken.png", n, n, [&](int x, int y) {
    const float soot = TileFbm(static_cast<float>(x) / 16, static_cast<float>(y) / 16, n / 16, 4, 29);
    if (y >= 50 && y < 78) {
      if (y < 53 || y >= 75) return Rgb{0.12f, 0.12f, 0.12f};
      return ((x + y) / 12) % 2 == 0 ? Rgb{0.98f, 0.78f, 0.10f} : Rgb{0.10f, 0.10f, 0.10f};
    }
    // Three jagged cracks running across the glass.
    for (int k = 0; k < 3; ++k) {
      const float base = 18.0f + 38.0f * static_cast<float>(k) + (k == 2 ? 14.0f : 0.0f);
      const float wander = TileFbm(static_cast<float>(x) / 12, static_cast<float>(k) * 3, n / 12, 3, 31) * 22 - 11;
      if (std::abs(static_cast<float>(y) - base - wander) < 1.2f) return Rgb{0.82f, 0.80f, 0.76f};
    }
    return Scale(Rgb{0.30f, 0.22f, 0.20f}, 0.7f + 0.5f * soot);
  }, 107);
  return ok;
}

}  // namespace assetgen
