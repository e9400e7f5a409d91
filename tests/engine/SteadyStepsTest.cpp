// Many equal steps of a float or double in a few operations: every answer must be the one
// that taking the steps one by one gives, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/SteadySteps.h"

namespace {

namespace steady = engine::steady;

template <typename T>
T Plain(T v, T s, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) v = v + s;
  return v;
}

template <typename T, typename Due>
std::int64_t PlainBefore(T v, T s, std::int64_t n, Due due) {
  for (std::int64_t i = 0; i < n; ++i) {
    v = v + s;
    if (due(v)) return i;
  }
  return n;
}

template <typename T>
bool SameBits(T a, T b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  return engine::steady::BitsAs<U>(a) == engine::steady::BitsAs<U>(b);
}

// The frame steps of the game: a frame of 1/60, 1/30, 0.02 and 0.1 s at time scales 1, 2
// and 3, and a step that is an exact tie in the binade [1, 2).
std::vector<float> FloatSteps() {
  std::vector<float> steps;
  for (const float frame : {1.0f / 60.0f, 1.0f / 30.0f, 0.02f, 0.1f}) {
    for (const float scale : {1.0f, 2.0f, 3.0f}) steps.push_back(std::min(frame, 1.0f / 3.0f) * scale);
  }
  steps.push_back(1.5f * std::ldexp(1.0f, -23));
  return steps;
}

// Values around the edges of binades, near zero on both sides, large ones, and no number.
template <typename T>
std::vector<T> Starts(T step) {
  std::vector<T> v{0, step, step / 2, -step, T(1e-7), T(-1e-7), T(0.5), T(1), T(2.5), T(30),
                   T(60), T(86400), T(1e6), T(-3.7), std::numeric_limits<T>::quiet_NaN(),
                   std::numeric_limits<T>::infinity()};
  for (const int e : {-6, -5, -4, -1, 0, 1, 4, 10, 16, 23, 24}) {
    const T edge = std::ldexp(T(1), e);
    for (const T x : {edge, std::nextafter(edge, T(0)), std::nextafter(edge, T(1e30)), edge + 3 * step, edge - 3 * step}) {
      v.push_back(x);
      v.push_back(-x);
    }
  }
  return v;
}

const std::vector<std::int64_t> kCounts{0, 1, 2, 7, 12, 13, 61, 128, 129, 500, 4096, 20000};

TEST(SteadySteps, RepeatedFloatStepsLandWhereStepByStepDoes) {
  for (const float dt : FloatSteps()) {
    for (const float s : {-dt, dt}) {
      for (const float v : Starts(dt)) {
        for (const std::int64_t n : kCounts) {
          const float want = Plain(v, s, n);
          const float got = steady::Repeat(v, s, n);
          ASSERT_TRUE(SameBits(got, want)) << "v=" << v << " s=" << s << " n=" << n << ": " << got << " vs " << want;
        }
      }
    }
  }
}

TEST(SteadySteps, RepeatedDoubleStepsLandWhereStepByStepDoes) {
  // The game's sums: a float frame step added to a double time, the 1/60 s of the clock.
  std::vector<double> steps{1.0 / 60.0, 1.0 / 30.0, 0.02};
  for (const float dt : FloatSteps()) steps.push_back(static_cast<double>(dt));
  for (const double dt : steps) {
    for (const double s : {-dt, dt}) {
      for (const double v : Starts(dt)) {
        for (const std::int64_t n : kCounts) {
          const double want = Plain(v, s, n);
          const double got = steady::Repeat(v, s, n);
          ASSERT_TRUE(SameBits(got, want)) << "v=" << v << " s=" << s << " n=" << n;
        }
      }
    }
  }
  // Past 2^24 s a float step of 1/60 s is a tie in the double's ulps.
  const double tieStep = static_cast<double>(1.0f / 60.0f);
  for (const double v : {std::ldexp(1.0, 24), std::ldexp(1.0, 24) + 0.25, std::ldexp(1.0, 25) - 100 * tieStep}) {
    ASSERT_TRUE(SameBits(steady::Repeat(v, tieStep, 100000), Plain(v, tieStep, 100000))) << v;
  }
}

TEST(SteadySteps, RandomStepsAndStartsLandWhereStepByStepDoes) {
  std::mt19937_64 rng(25);
  std::uniform_real_distribution<double> exponent(-20, 20);
  std::uniform_int_distribution<std::int64_t> count(0, 3000);
  for (int i = 0; i < 4000; ++i) {
    const double v = std::exp2(exponent(rng)) * (rng() % 3 == 0 ? -1 : 1);
    const double s = std::exp2(exponent(rng) / 2 - 5) * (rng() % 2 == 0 ? -1 : 1);
    const std::int64_t n = count(rng);
    const auto vf = static_cast<float>(v), sf = static_cast<float>(s);
    ASSERT_TRUE(SameBits(steady::Repeat(vf, sf, n), Plain(vf, sf, n))) << vf << " " << sf << " " << n;
    ASSERT_TRUE(SameBits(steady::Repeat(v, s, n), Plain(v, s, n))) << v << " " << s << " " << n;
    const auto dueF = [](float x) { return x <= 0; };
    ASSERT_EQ(steady::StepsBefore(vf, -std::fabs(sf), n, dueF), PlainBefore(vf, -std::fabs(sf), n, dueF)) << vf << " " << sf;
  }
}

TEST(SteadySteps, InterleavedCountdownsAndClocksStayExact) {
  // What a skipped stretch does: many countdowns in different binades and clocks of other
  // steps, each moved on in turn, stretch after stretch of uneven length; each lands where
  // its own plain steps do, whatever was asked in between.
  const std::vector<float> frameSteps{1.0f / 60.0f, 2.0f / 60.0f, 0.02f, 1.5f * std::ldexp(1.0f, -23)};
  std::vector<float> counters, plainCounters;
  std::vector<double> clocks, plainClocks;
  for (int i = 0; i < 40; ++i) {
    const float start = std::ldexp(1.0f, (i % 12) - 4) * (1.0f + static_cast<float>(i) / 41.0f) * (i % 7 == 0 ? -1.0f : 1.0f);
    counters.push_back(start);
    clocks.push_back(static_cast<double>(start) * 1000.0);
  }
  plainCounters = counters;
  plainClocks = clocks;
  const std::int64_t stretches[] = {1, 84, 3, 127, 129, 2, 600, 17, 61, 4000};
  for (int round = 0; round < 30; ++round) {
    const std::int64_t n = stretches[round % 10];
    const float dt = frameSteps[static_cast<std::size_t>(round) % frameSteps.size()];
    for (std::size_t i = 0; i < counters.size(); ++i) {
      const float s = i % 3 == 0 ? dt : -dt;
      counters[i] = steady::Repeat(counters[i], s, n);
      plainCounters[i] = Plain(plainCounters[i], s, n);
      ASSERT_TRUE(SameBits(counters[i], plainCounters[i])) << round << " " << i;
      const double sd = static_cast<double>(i % 2 == 0 ? dt : dt * 3);
      clocks[i] = steady::Repeat(clocks[i], sd, n);
      plainClocks[i] = Plain(plainClocks[i], sd, n);
      ASSERT_TRUE(SameBits(clocks[i], plainClocks[i])) << round << " " << i;
    }
  }
}

TEST(SteadySteps, CountdownsFallDueInTheStepThatStepByStepFinds) {
  // The scheduler's float countdowns (due at zero) and the waits' doubles (due at 1e-7).
  const auto dueF = [](float x) { return x <= 0; };
  const auto dueD = [](double x) { return x <= 1e-7; };
  for (const float dt : FloatSteps()) {
    for (const float v : Starts(dt)) {
      for (const std::int64_t n : kCounts) {
        float last = 0;
        const std::int64_t before = steady::StepsBefore(v, -dt, n, dueF, &last);
        ASSERT_EQ(before, PlainBefore(v, -dt, n, dueF)) << v << " " << dt << " " << n;
        // And the value it leaves is the one those steps make.
        ASSERT_TRUE(SameBits(last, Plain(v, -dt, before))) << v << " " << dt << " " << n;
        const double vd = v, sd = -static_cast<double>(dt);
        ASSERT_EQ(steady::StepsBefore(vd, sd, n, dueD), PlainBefore(vd, sd, n, dueD)) << vd << " " << sd << " " << n;
      }
    }
  }
  // A wait of 1 s from an exact second: past the rounding half of the 60th step.
  EXPECT_EQ(steady::StepsBefore(1.0, -1.0 / 60.0, 1000, dueD), 59);
  // A countdown that is no number never falls due by `<=`; a NaN step makes it so at once.
  EXPECT_EQ(steady::StepsBefore(std::numeric_limits<float>::quiet_NaN(), -0.1f, 1000, dueF), 1000);
  EXPECT_EQ(steady::StepsBefore(5.0f, std::numeric_limits<float>::quiet_NaN(), 1000,
                                [](float x) { return !(x > 0); }),
            0);
}

TEST(SteadySteps, ElapsedTimesReachTheirEndInTheStepThatStepByStepFinds) {
  for (const float dt : FloatSteps()) {
    for (const float duration : {0.3f, 1.0f, 2.5f, 100.0f, 1000.0f}) {
      const auto ended = [duration](float e) { return e / duration >= 1.0f; };
      for (const float start : {0.0f, dt / 3, duration / 2, duration - dt, std::nextafter(duration, 0.0f)}) {
        ASSERT_EQ(steady::StepsBefore(start, dt, 200000, ended), PlainBefore(start, dt, 200000, ended))
            << start << " " << dt << " " << duration;
      }
    }
  }
}

TEST(SteadySteps, FixedStepsOverManyFramesMatchTheFrameLoop) {
  const float fixedDt = 1.0f / 60.0f;
  const int maxSteps = 21;
  for (const float scale : {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 0.37f}) {
    const float dt = (1.0f / 60.0f) * scale;
    for (const double start : {0.0, 1e-9, 0.008, static_cast<double>(fixedDt) - 1e-7, -1e-8}) {
      for (const std::int64_t frames : {0, 1, 2, 63, 64, 65, 1000, 12345}) {
        double acc = start;
        std::int64_t steps = 0;
        for (std::int64_t f = 0; f < frames; ++f) steps += steady::FixedStepsOfFrame(acc, dt, fixedDt, maxSteps);
        const steady::FixedSteps got = steady::FixedStepsOver(start, dt, fixedDt, maxSteps, frames);
        ASSERT_EQ(got.steps, steps) << scale << " " << start << " " << frames;
        ASSERT_TRUE(SameBits(got.accumulator, acc)) << scale << " " << start << " " << frames;
      }
    }
  }
}

}  // namespace
