// The one seeded random source: every draw of the game comes from here, so a run with the
// same seed and the same input replays exactly.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed), seed_(seed) {}

  void Seed(std::uint64_t seed) { engine_.seed(seed); seed_ = seed; }
  std::uint64_t GetSeed() const { return seed_; }

  // Integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // Float in [min, max].
  float Range(float min, float max);
  // Float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

  static std::uint64_t SeedFromClock();

 private:
  std::mt19937_64 engine_;
  std::uint64_t seed_;
};

}  // namespace engine
