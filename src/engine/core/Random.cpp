#include "engine/core/Random.h"

#include <chrono>

namespace engine {

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Drawn by hand rather than with std::uniform_int_distribution so the sequence is the
  // same with every standard library.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(engine_() % span));
}

float Random::Range(float min, float max) {
  const double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740991.0);
  return static_cast<float>(min + (max - min) * unit);
}

std::uint64_t Random::SeedFromClock() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace engine
