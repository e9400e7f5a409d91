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
  // Running sums of the game and real seconds from some earlier point (before: their
  // value ahead of the first frame), when known: what a stretch takes away in all, told
  // without adding it up again; for bounds only, the rounding differs from a frame-by-frame sum.
  std::span<const double> gameSum{}, realSum{};
  double gameSumBefore = 0, realSumBefore = 0;
  std::size_t size() const { return deltaTime.size(); }
  FrameSteps First(std::size_t n) const {
    return {deltaTime.first(n),
            unscaledDeltaTime.first(n),
            realSeconds.first(n),
            gameSum.empty() ? gameSum : gameSum.first(n),
            realSum.empty() ? realSum : realSum.first(n),
            gameSumBefore,
            realSumBefore};
  }
  // The game and real seconds of all the frames.
  double GameTotal() const;
  double RealTotal() const;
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
