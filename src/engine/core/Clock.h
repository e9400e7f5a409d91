// Where real time comes from. The game loop reads it once per frame; tests and headless
// runs inject a manual clock so frames have exact lengths.
#pragma once

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary fixed point.
  virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

// Advances only when told; each headless frame moves it by one frame length.
class ManualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }
  // To a time reached by such advances, counted elsewhere.
  void AdvanceTo(double now) { now_ = now; }

 private:
  double now_ = 0;
};

}  // namespace engine
