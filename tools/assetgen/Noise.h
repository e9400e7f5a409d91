// Smooth value noise for the generated art: 3D (seamless across sky faces) and tileable
// 2D (surface textures that repeat without seams), with fractal sums of octaves.
#pragma once

#include <cstdint>

namespace assetgen {

float Hash(int x, int y, int z, std::uint32_t seed);
// 0..1, smooth.
float Noise3(float x, float y, float z, std::uint32_t seed);
float Fbm3(float x, float y, float z, int octaves, std::uint32_t seed);
// Repeats every `period` lattice cells in x and y.
float TileNoise(float x, float y, int period, std::uint32_t seed);
float TileFbm(float x, float y, int period, int octaves, std::uint32_t seed);

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Smooth(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

}  // namespace assetgen
