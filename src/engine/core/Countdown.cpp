#include "engine/core/Countdown.h"

#include "engine/core/Engine.h"

namespace engine {

double FrameSteps::GameTotal() const {
  if (size() == 0) return 0;
  if (gameSum.size() == size()) return gameSum.back() - gameSumBefore;
  double total = 0;
  for (const float dt : deltaTime) total += static_cast<double>(dt);
  return total;
}

double FrameSteps::RealTotal() const {
  if (size() == 0) return 0;
  if (realSum.size() == size()) return realSum.back() - realSumBefore;
  double total = 0;
  for (const double r : realSeconds) total += r;
  return total;
}

Countdown::Countdown() : engine_(Engine::TryGet()) {
  if (engine_) engine_->AddCountdown(*this);
}

Countdown::~Countdown() {
  if (engine_) engine_->RemoveCountdown(*this);
}

}  // namespace engine
