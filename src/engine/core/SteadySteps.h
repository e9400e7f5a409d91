// A float or double taking the same step frame after frame (a countdown, a clock, an
// elapsed time): many steps in a few operations, bit for bit as taking them one by one.
// Within one binade [2^e, 2^(e+1)) every value is a multiple of the binade's ulp u, so a
// step s lands exactly on v + round(s/u)*u while the exact sum stays inside the binade and
// s/u is no tie; binade edges and ties are stepped one at a time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace engine::steady {

// The most steps taken one by one where no straight run goes (a tie lasts a binade).
inline constexpr std::int64_t kPlainSteps = 128;

// How far v goes by steps of exactly `step`: v + j*step is what j steps of s make, for
// j up to `steps` (-1: for ever, s is lost in rounding; 0: the next step must be taken).
template <typename T>
struct Straight {
  T step = 0;
  std::int64_t steps = 0;
};

template <typename T>
struct FloatBits;
template <>
struct FloatBits<float> {
  using U = std::uint32_t;
  static constexpr int kMantissa = 23, kBias = 127, kExponents = 255;
};
template <>
struct FloatBits<double> {
  using U = std::uint64_t;
  static constexpr int kMantissa = 52, kBias = 1023, kExponents = 2047;
};

// The bits of a value as another type of its size (the browser build's library has no
// std::bit_cast).
template <typename To, typename From>
To BitsAs(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

namespace detail {

// What one step makes of any value in one binade (the value's sign and exponent): its
// length in the binade's ulps, the exact step of a straight run, and which way it goes.
template <typename T>
struct BinadeStep {
  using U = typename FloatBits<T>::U;
  U step = 0;
  U binade = ~U{0};     // no value has these sign and exponent bits: an empty entry
  std::int64_t k = -1;  // -1: no straight run anywhere in the binade
  T q = 0;
  bool down = false;  // towards the binade's lower edge
};

template <typename T>
BinadeStep<T> StepInBinade(typename FloatBits<T>::U binade, typename FloatBits<T>::U sb) {
  using B = FloatBits<T>;
  using U = typename B::U;
  using I = std::int64_t;
  constexpr int kMant = B::kMantissa;
  constexpr U kSign = U{1} << (sizeof(U) * 8 - 1);
  constexpr U kFraction = (U{1} << kMant) - 1;
  BinadeStep<T> e;
  e.step = sb;
  e.binade = binade;
  const int ve = static_cast<int>(binade & B::kExponents);
  const int se = static_cast<int>((sb >> kMant) & B::kExponents);
  // Tiny, infinite or no number: stepped one at a time. The binade's ulp,
  // 2^(ve - bias - kMant), must be normal, and a step as long as the binade's lower
  // edge leaves it.
  if (ve <= kMant || ve == B::kExponents || se >= ve || (sb & ~kSign) == 0) return e;
  // s in the binade's ulps: its mantissa shifted down (by at least one), rounded to nearest.
  const U sm = se == 0 ? (sb & kFraction) : ((sb & kFraction) | (U{1} << kMant));
  const int shift = se == 0 ? ve - 1 : ve - se;
  I k = 0;
  if (shift < kMant + 2) {
    k = static_cast<I>(sm >> shift);
    const U rest = sm & ((U{1} << shift) - 1), half = U{1} << (shift - 1);
    // A tie goes by the value's last bit.
    if (rest == half) return e;
    if (rest > half) ++k;
  }
  // Rounding is symmetric: a negative value goes as its mirror image.
  const bool negative = (binade >> (sizeof(U) * 8 - 1 - kMant)) != 0;
  const bool against = ((sb & kSign) != 0) != negative;
  const T u = BitsAs<T>(static_cast<U>(ve - kMant) << kMant);
  const T q = static_cast<T>(against ? -k : k) * u;
  e.k = k;
  e.q = negative ? -q : q;
  e.down = against;
  return e;
}

}  // namespace detail

namespace detail {

// The straight run of v from what its binade makes of the step.
template <typename T>
Straight<T> RunIn(T v, T s, const BinadeStep<T>& e) {
  using B = FloatBits<T>;
  using U = typename B::U;
  using I = std::int64_t;
  constexpr int kMant = B::kMantissa;
  constexpr U kFraction = (U{1} << kMant) - 1;
  if (e.k < 0) return {s, 0};
  const I units = static_cast<I>((BitsAs<U>(v) & kFraction) | (U{1} << kMant));  // in [2^(p-1), 2^p)
  // One ulp clear of both edges: then every exact sum stays inside the binade.
  constexpr I lo = (I{1} << kMant) + 1, hi = (I{1} << (kMant + 1)) - 1;
  if (units < lo || units > hi) return {s, 0};
  if (e.k == 0) return {e.q, -1};
  // Both fit the mantissa's width: a float's in a 32-bit division, which is cheaper.
  using D = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  const auto room = static_cast<D>(e.down ? units - lo : hi - units);
  return {e.q, static_cast<I>(room / static_cast<D>(e.k))};
}

// A binade not known yet: out of line, so that the look-up that finds it known stays short.
template <typename T>
[[gnu::noinline]] Straight<T> RunLearning(T v, T s, BinadeStep<T>& e) {
  using U = typename FloatBits<T>::U;
  e = StepInBinade<T>(BitsAs<U>(v) >> FloatBits<T>::kMantissa, BitsAs<U>(s));
  return RunIn(v, s, e);
}

}  // namespace detail

template <typename T>
Straight<T> StraightRun(T v, T s) {
  using U = typename FloatBits<T>::U;
  const U sb = BitsAs<U>(s);
  const U binade = BitsAs<U>(v) >> FloatBits<T>::kMantissa;
  // Callers ask for the same few steps in the same few binades (countdowns, clocks,
  // elapsed times) call after call: what depends on those alone is kept.
  constexpr int kSlotBits = 8;
  thread_local detail::BinadeStep<T> known[1 << kSlotBits];
  const std::uint64_t key = static_cast<std::uint64_t>(sb) ^ (static_cast<std::uint64_t>(binade) << 40);
  detail::BinadeStep<T>& e = known[(key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
  if (e.step != sb || e.binade != binade) return detail::RunLearning(v, s, e);
  return detail::RunIn(v, s, e);
}

// Whether a step left v as it was (then it does so for ever).
template <typename T>
bool Unmoved(T before, T after) {
  if (std::isnan(before) && std::isnan(after)) return true;
  return BitsAs<typename FloatBits<T>::U>(before) == BitsAs<typename FloatBits<T>::U>(after);
}

// v after n steps of v = v + s.
template <typename T>
T Repeat(T v, T s, std::int64_t n) {
  // Straight runs across the binades; where none goes (an edge, a tie), plain steps, twice
  // as many each time in a row: a tie lasts its whole binade.
  // A step or two cost less than working out a binade.
  if (n <= 2) {
    for (; n > 0; --n) v = v + s;
    return v;
  }
  std::int64_t plain = 1;
  while (n > 0) {
    const Straight<T> run = StraightRun(v, s);
    if (run.steps < 0) return v;
    if (run.steps > 0) {
      const std::int64_t j = std::min(run.steps, n);
      v = v + static_cast<T>(j) * run.step;
      n -= j;
      if (n == 0) break;
      // Cut short by the binade's edge: the next step crosses it.
      plain = 1;
    }
    const T before = v;
    for (std::int64_t i = std::min(plain, n); i > 0; --i, --n) v = v + s;
    // Steps of one sign never come back: a value that did not move never will.
    if (Unmoved(before, v)) return v;
    plain = std::min(plain * 2, kPlainSteps);
  }
  return v;
}

// How many of n steps of v = v + s pass with no value `due` (the index of the step that
// makes it due, or n); `last`, when given, gets the value after those steps. `due` must
// stay true once it is: a threshold the values cross.
template <typename T, typename Due>
std::int64_t StepsBefore(T v, T s, std::int64_t n, Due due, T* last = nullptr) {
  const auto found = [&](std::int64_t steps, T at) {
    if (last) *last = at;
    return steps;
  };
  // Most countdowns fall due within a few steps: those go one by one.
  constexpr std::int64_t kFirstSteps = 16;
  std::int64_t done = 0;
  for (const std::int64_t first = std::min(n, kFirstSteps); done < first; ++done) {
    const T next = v + s;
    if (due(next)) return found(done, v);
    v = next;
  }
  std::int64_t plain = 1;
  while (done < n) {
    const Straight<T> run = StraightRun(v, s);
    if (run.steps < 0) return found(due(v) ? done : n, v);
    if (run.steps > 0) {
      const std::int64_t take = std::min(run.steps, n - done);
      const auto at = [&](std::int64_t j) { return v + static_cast<T>(j) * run.step; };
      if (due(at(take))) {
        // The first due step of the straight run: values in it go one way.
        std::int64_t lo = 1, hi = take;
        while (lo < hi) {
          const std::int64_t mid = lo + (hi - lo) / 2;
          if (due(at(mid))) {
            hi = mid;
          } else {
            lo = mid + 1;
          }
        }
        return found(done + lo - 1, at(lo - 1));
      }
      v = at(take);
      done += take;
      if (done == n) break;
      plain = 1;
    }
    // An edge (as where a straight run stops short) or a tie: plain steps, as in Repeat.
    const T before = v;
    for (std::int64_t i = std::min(plain, n - done); i > 0; --i) {
      const T next = v + s;
      if (due(next)) return found(done, v);
      ++done;
      v = next;
    }
    if (Unmoved(before, v)) return found(n, v);
    plain = std::min(plain * 2, kPlainSteps);
  }
  return found(n, v);
}

// The frame loop's fixed steps over frames of game step dt: the accumulator's arithmetic
// (add the frame, take out whole steps with a small tolerance, at most maxSteps a frame).
struct FixedSteps {
  std::int64_t steps = 0;
  double accumulator = 0;
};

inline int FixedStepsOfFrame(double& acc, float dt, float fixedDt, int maxSteps) {
  acc += dt;
  int steps = 0;
  while (acc + 1e-7 >= fixedDt && steps < maxSteps) {
    acc -= fixedDt;
    ++steps;
  }
  if (steps == maxSteps) acc = 0;
  return steps;
}

// Over `frames` frames: the accumulator depends on itself alone, so once it comes back to
// where it started the frames repeat; frame steps that never bring it back are counted
// frame by frame.
inline FixedSteps FixedStepsOver(double acc, float dt, float fixedDt, int maxSteps, std::int64_t frames) {
  constexpr std::int64_t kLook = 64;
  const double start = acc;
  std::int64_t steps = 0;
  // Filled as the frames go: the steps up to and the accumulator after each.
  std::int64_t prefix[kLook + 1];
  double after[kLook + 1];
  prefix[0] = 0;
  after[0] = start;
  std::int64_t f = 0;
  while (f < frames && f < kLook) {
    steps += FixedStepsOfFrame(acc, dt, fixedDt, maxSteps);
    ++f;
    prefix[f] = steps;
    after[f] = acc;
    if (acc == start && f < frames) {
      const std::int64_t period = f, rest = (frames - f) % period, cycles = (frames - f) / period;
      return {steps + cycles * prefix[period] + prefix[rest], after[rest]};
    }
  }
  for (; f < frames; ++f) steps += FixedStepsOfFrame(acc, dt, fixedDt, maxSteps);
  return {steps, acc};
}

// Frames the skipping looks at first when a look costs what its way crosses (a sweep).
inline constexpr std::size_t kFirstLook = 64;

// The longest way of at most `most` frames found clear, looking kFirstLook frames first and
// eight times further while clear, rather than cutting a long way down: 0 when even the
// first look is not clear.
template <typename Clear>
std::size_t ClearAhead(std::size_t most, Clear clear) {
  std::size_t found = 0;
  for (std::size_t n = std::min(most, kFirstLook); n > found; n = std::min(most, n * 8)) {
    if (!clear(n)) break;
    found = n;
  }
  return found;
}

}  // namespace engine::steady
