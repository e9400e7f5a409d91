/*
 * Enrols each countdown with the engine current at its construction.
 */
#include "engine/core/Countdown.h"

#include "engine/core/Engine.h"

namespace engine {

Countdown::Countdown() : engine_(Engine::TryGet()) {
  if (engine_) engine_->AddCountdown(*this);
}

// The engine's destructor nulls engine_ if it goes first.
Countdown::~Countdown() {
  if (engine_) engine_->RemoveCountdown(*this);
}

}  // namespace engine
