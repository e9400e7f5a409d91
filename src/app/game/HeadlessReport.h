// The JSON report of a headless run: the game's state at the end and how fast it ran.
#pragma once

#include <string>

#include "game/core/GameSession.h"

namespace app {

std::string HeadlessReport(game::GameSession& session, double wallSeconds);

}  // namespace app
