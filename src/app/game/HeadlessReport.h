// The JSON report of a headless run: the game's state at the end and how fast it ran.
#pragma once

#include <string>

#include "game/core/AwayProgress.h"
#include "game/core/GameSession.h"

namespace app {

// With away, the summary of the replayed time away goes in as "away".
std::string HeadlessReport(game::GameSession& session, double wallSeconds, const game::AwaySummary* away = nullptr);

}  // namespace app
