// Something outside the engine that counts time down every frame (the game's delay
// scheduler). Simulated runs skip frames in which nothing is due: they ask every countdown
// how long it stays quiet and then have it count those frames down in one go, exactly as
// that many frames would have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class Engine;

// The steps of the coming frames, one entry per frame, as the frame loop would count them.
struct FrameSteps {
  std::span<const float> deltaTime;          // game seconds
  std::span<const float> unscaledDeltaTime;  // real seconds
  std::span<const double> realSeconds;       // real seconds before rounding to a float
  std::size_t size() const { return deltaTime.size(); }
  FrameSteps First(std::size_t n) const { return {deltaTime.first(n), unscaledDeltaTime.first(n), realSeconds.first(n)}; }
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
