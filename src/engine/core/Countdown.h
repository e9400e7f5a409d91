// Something outside the engine that counts time down every frame (the game's delay
// scheduler). Simulated runs skip frames in which nothing is due: they ask every countdown
// how long it stays quiet and then have it count those frames down in one go, exactly as
// that many frames would have. A countdown is counted down in a frame's updates, not in its
// fixed steps: a frame in which only countdowns fall due runs without the fixed steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace engine {

class Engine;

// The coming frames of a skipped stretch: all of the same step, as the frame loop would
// count them (a simulated run's frames, or a manual clock's within one binade of its time).
struct FrameSteps {
  float deltaTime = 0;          // game seconds of each frame
  float unscaledDeltaTime = 0;  // real seconds of each frame
  double realSeconds = 0;       // real seconds before rounding to a float
  std::size_t frames = 0;
  std::size_t size() const { return frames; }
  FrameSteps First(std::size_t n) const { return {deltaTime, unscaledDeltaTime, realSeconds, std::min(n, frames)}; }
  // The game and real seconds of all the frames, for bounds: the rounding of a
  // frame-by-frame sum differs.
  double GameTotal() const { return static_cast<double>(deltaTime) * static_cast<double>(frames); }
  double RealTotal() const { return realSeconds * static_cast<double>(frames); }
};

class Countdown {
 public:
  // Registers with the current engine (if any) for as long as both live.
  Countdown();
  virtual ~Countdown();
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  // How many of the coming frames pass with nothing due here: 0 when the first has work.
  virtual std::size_t QuietFrames(const FrameSteps& steps) const = 0;
  // Counts the first `frames` of them down, bit for bit as running them would.
  virtual void SkipFrames(const FrameSteps& steps, std::size_t frames) = 0;

 private:
  friend class Engine;
  Engine* engine_ = nullptr;
};

}  // namespace engine
