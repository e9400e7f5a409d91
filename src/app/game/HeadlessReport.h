// The JSON report of a headless run: the game's state at the end and how fast it ran.
#pragma once

#include <string>

#include "game/economy/AwayProgress.h"
#include "game/session/GameSession.h"

namespace app {

// startUpSeconds: the game time spent in the start-up scene before the main scene began
// (stepped in real time); the rest of game_seconds was played in the main scene. With away,
// the summary of the replayed time away goes in as "away".
std::string HeadlessReport(game::GameSession& session, double wallSeconds, double startUpSeconds = 0,
                           const game::AwaySummary* away = nullptr);

}  // namespace app
