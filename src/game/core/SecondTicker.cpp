#include "game/core/SecondTicker.h"

#include <algorithm>

#include "engine/core/SteadySteps.h"
#include "game/core/MainManager.h"

namespace game {
namespace {

// The timer's own test: a little tolerance, so 60 frames of 1/60 s make one second.
bool Due(double left) { return left <= 1e-7; }

// What the timer takes away each frame: the game step, as a double.
double StepOf(const engine::FrameSteps& steps) { return -static_cast<double>(steps.deltaTime); }

}  // namespace

SecondTicker::SecondTicker(engine::Routines& routines, engine::Routines::Id timer, double period)
    : routines_(routines), timer_(timer), period_(period) {}

std::size_t SecondTicker::QuietFrames(const engine::FrameSteps& steps) const {
  const std::optional<double> before = routines_.Remaining(timer_);
  if (!before || !MainManager::HasInstance()) return steps.size();
  const std::int64_t spare = std::max<std::int64_t>(0, MainManager::Instance().OneSecondSpare());
  // The first tick the listeners must hear comes after at least this much game time; a
  // stretch clearly shorter (room left for rounding) cannot hold it.
  const double first = *before + static_cast<double>(spare) * period_;
  if (steps.GameTotal() * (1 + 1e-6) + 1e-4 < first) return steps.size();
  const auto n = static_cast<std::int64_t>(steps.size());
  double left = *before;
  std::int64_t done = 0;
  for (std::int64_t ticks = 0;; ++ticks) {
    const std::int64_t k = engine::steady::StepsBefore(left, StepOf(steps), n - done, Due);
    if (k >= n - done) return steps.size();
    if (ticks == spare) return static_cast<std::size_t>(done + k);
    done += k + 1;
    left = period_;
  }
}

void SecondTicker::SkipFrames(const engine::FrameSteps&, std::size_t) {
  // The timer counted its falls in the skipped frames itself; a frame that runs calls it.
  const std::int64_t ticks = routines_.TakeUnheard(timer_);
  if (ticks > 0 && MainManager::HasInstance()) MainManager::Instance().AddUnheardSeconds(ticks);
}

}  // namespace game
