#include "game/core/SecondTicker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/core/MainManager.h"

namespace game {
namespace {

// The timer's own test: a little tolerance, so 60 frames of 1/60 s make one second.
bool Due(double left) { return left <= 1e-7; }

}  // namespace

SecondTicker::SecondTicker(engine::Routines& routines, engine::Routines::Id timer, double period)
    : routines_(routines), timer_(timer), period_(period) {}

std::size_t SecondTicker::QuietFrames(const engine::FrameSteps& steps) const {
  before_ = routines_.Remaining(timer_);
  beforeFrame_ = engine::Engine::Get().time().frameCount;
  if (!before_ || !MainManager::HasInstance()) return steps.size();
  const std::int64_t spare = std::max<std::int64_t>(0, MainManager::Instance().OneSecondSpare());
  // The first tick the listeners must hear comes after at least this much game time; a
  // stretch clearly shorter (room left for rounding) cannot hold it.
  const double first = *before_ + static_cast<double>(spare) * period_;
  if (steps.GameTotal() * (1 + 1e-6) + 1e-4 < first) return steps.size();
  double left = *before_;
  std::int64_t ticks = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    left -= static_cast<double>(steps.deltaTime[k]);
    if (!Due(left)) continue;
    if (ticks == spare) return k;
    ++ticks;
    left = period_;
  }
  return steps.size();
}

void SecondTicker::SkipFrames(const engine::FrameSteps& steps, std::size_t frames) {
  // Only a skip the look-ahead was asked about can be followed.
  if (!before_ || beforeFrame_ != engine::Engine::Get().time().frameCount || !MainManager::HasInstance()) return;
  double left = *before_;
  before_.reset();
  std::int64_t ticks = 0;
  for (const float dt : steps.deltaTime.first(frames)) {
    left -= static_cast<double>(dt);
    if (Due(left)) {
      ++ticks;
      left = period_;
    }
  }
  MainManager::Instance().AddUnheardSeconds(ticks);
}

}  // namespace game
