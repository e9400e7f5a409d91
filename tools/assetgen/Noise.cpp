/*
 * Repeatable value noise: the same coordinates and seed give the same result. Hash gives each
 * lattice point a value from 0 to 1, the noise functions blend the surrounding points, and the Fbm
 * functions add octaves and divide by their total weight to stay in that range.
 */
#include "Noise.h"

#include <cmath>

namespace assetgen {

float Hash(int x, int y, int z, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h = (h << 11) | (h >> 21);
  h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // 24 bits fit a float exactly, so both 0 and 1 can occur.
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

namespace {
// Flat at both ends, which hides the cell borders: 0.25 gives 0.156.
float Fade(float t) { return t * t * (3 - 2 * t); }
}  // namespace

float Noise3(float x, float y, float z, std::uint32_t seed) {
  // Floor, not a plain cast, keeps negative cells right: -0.5 lies in cell -1 with fraction 0.5.
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y)), zi = static_cast<int>(std::floor(z));
  const float fx = Fade(x - static_cast<float>(xi)), fy = Fade(y - static_cast<float>(yi)), fz = Fade(z - static_cast<float>(zi));
  float c[2][2][2];
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int d = 0; d < 2; ++d) c[a][b][d] = Hash(xi + a, yi + b, zi + d, seed);
  const float x00 = Lerp(c[0][0][0], c[1][0][0], fx), x10 = Lerp(c[0][1][0], c[1][1][0], fx);
  const float x01 = Lerp(c[0][0][1], c[1][0][1], fx), x11 = Lerp(c[0][1][1], c[1][1][1], fx);
  return Lerp(Lerp(x00, x10, fy), Lerp(x01, x11, fy), fz);
}

float Fbm3(float x, float y, float z, int octaves, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise3(x, y, z, seed + static_cast<std::uint32_t>(i) * 131u);
    norm += amp;
    // Slightly off 2, so the octaves' lattices do not line up.
    x *= 2.03f;
    y *= 2.03f;
    z *= 2.03f;
    amp *= 0.5f;
  }
  // Needs at least one octave; with none this is 0 / 0.
  return sum / norm;
}

float TileNoise(float x, float y, int period, std::uint32_t seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = Fade(x - static_cast<float>(xi)), fy = Fade(y - static_cast<float>(yi));
  auto h = [&](int a, int b) {
    // % keeps the sign, hence the second wrap: with period 4, -1 becomes 3 and 4 becomes 0.
    return Hash(((a % period) + period) % period, ((b % period) + period) % period, 0, seed);
  };
  return Lerp(Lerp(h(xi, yi), h(xi + 1, yi), fx), Lerp(h(xi, yi + 1), h(xi + 1, yi + 1), fx), fy);
}

float TileFbm(float x, float y, int period, int octaves, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * TileNoise(x, y, period, seed + static_cast<std::uint32_t>(i) * 977u);
    norm += amp;
    x *= 2;
    y *= 2;
    // Must double along with the coordinates, or the edges of the tile no longer meet.
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

}  // namespace assetgen
