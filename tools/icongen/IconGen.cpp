// Draws the application icon: a brick tower under construction on a sky tile, at every
// size a desktop asks for. Each size is drawn from the same shapes with 4x4 supersampling,
// so small icons stay crisp and the output is the same bytes on every run.
//   skyperch_icongen OUT   writes OUT/<N>x<N>/apps/skyperch.png
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/resources/Png.h"

namespace {

using engine::Color;

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Inside a rounded square covering [0,1]^2 with corner radius r.
bool InRoundedSquare(float x, float y, float r) {
  const float cx = std::fmin(std::fmax(x, r), 1 - r);
  const float cy = std::fmin(std::fmax(y, r), 1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The colour of the icon at a point of the unit square (y down), or transparent.
Color Sample(float x, float y) {
  if (!InRoundedSquare(x, y, 0.18f)) return {0, 0, 0, 0};
  // Sky: light at the top, deeper blue below.
  Color c = Mix(Color{0.62f, 0.84f, 0.98f, 1}, Color{0.26f, 0.55f, 0.86f, 1}, y);
  // Ground strip.
  if (y > 0.84f) c = Color{0.35f, 0.66f, 0.32f, 1};
  // The tower: four finished floors, narrowing a little, with windows.
  const float floorH = 0.13f;
  for (int f = 0; f < 4; ++f) {
    const float bottom = 0.86f - f * floorH;
    const float top = bottom - floorH + 0.012f;
    const float half = 0.25f - f * 0.015f;
    if (y >= top && y <= bottom && std::fabs(x - 0.5f) <= half) {
      c = (f % 2 == 0) ? Color{0.86f, 0.42f, 0.27f, 1} : Color{0.80f, 0.36f, 0.23f, 1};
      const float wy = (y - top) / (bottom - top);
      const float wx = (x - (0.5f - half)) / (2 * half);
      const float cell = std::fmod(wx * 4, 1.0f);
      if (wy > 0.3f && wy < 0.75f && cell > 0.3f && cell < 0.7f) c = Color{1.0f, 0.88f, 0.45f, 1};
    }
  }
  // The floor under construction: two bricks laid, one on its way.
  const float roof = 0.86f - 4 * floorH;
  auto brick = [&](float bx, float by) {
    return x >= bx && x <= bx + 0.11f && y >= by && y <= by + 0.06f;
  };
  if (brick(0.30f, roof - 0.065f) || brick(0.42f, roof - 0.065f)) c = Color{0.93f, 0.55f, 0.30f, 1};
  if (brick(0.62f, roof - 0.17f)) c = Color{0.98f, 0.70f, 0.25f, 1};
  // A thin outline keeps the tile readable on light and dark panels.
  if (!InRoundedSquare((x - 0.03f) / 0.94f, (y - 0.03f) / 0.94f, 0.16f)) c = Color{0.13f, 0.30f, 0.52f, 1};
  return c;
}

std::shared_ptr<engine::Texture> Draw(int size) {
  auto tex = engine::Texture::Create(size, size, "skyperch");
  constexpr int kSub = 4;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Color s = Sample((px + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
          r += s.r * s.a;
          g += s.g * s.a;
          b += s.b * s.a;
          a += s.a;
        }
      }
      // Straight (not premultiplied) alpha, as PNG wants.
      const Color out = a > 0 ? Color{r / a, g / a, b / a, a / (kSub * kSub)} : Color{0, 0, 0, 0};
      tex->SetPixel(px, py, out);
    }
  }
  return tex;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: skyperch_icongen OUT  (writes OUT/<N>x<N>/apps/skyperch.png)\n");
    return argc == 2 ? 0 : 2;
  }
  const std::filesystem::path out = argv[1];
  for (const int size : kSizes) {
    const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!engine::png::WriteFile(*Draw(size), dir / "skyperch.png")) {
      std::fprintf(stderr, "skyperch_icongen: cannot write %s\n", (dir / "skyperch.png").c_str());
      return 1;
    }
  }
  return 0;
}
