/*
 * Builds one JSON object from a session that has ended and returns it as indented text. Live
 * managers answer when both singletons exist; otherwise money, prosperity and bricks come from the
 * key-value store. The run's counters come from GameStats and the clock figures from the engine,
 * while the caller supplies the wall and start-up times.
 */
#include "HeadlessReport.h"

#include <nlohmann/json.hpp>

#include "game/core/GameStats.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/world/MapHandle.h"
#include "game/world/SingleFloor.h"

namespace app {

std::string HeadlessReport(game::GameSession& session, double wallSeconds, double startUpSeconds,
                           const game::AwaySummary* away) {
  engine::Engine& e = session.engine();
  const engine::KeyValueStore& store = e.store();
  nlohmann::json r;
  // Instance() is reached only behind this flag, so a run that ended before the managers existed
  // still gets a report, with level 0 beside the stored level.
  const bool running = game::MainManager::HasInstance() && game::DataManager::HasInstance();
  r["level"] = running ? game::MainManager::Instance().GetLevel() : 0;
  r["stored_level"] = store.GetInt("CurLevel");
  r["money"] = running ? game::DataManager::Instance().GetGold() : store.GetInt("MyMoney");
  r["prosperity"] = running ? game::DataManager::Instance().GetParameter1() : store.GetInt("MyParameter1");
  r["broken"] = store.GetInt("BrokenLevel");
  // The bricks laid on the floor under construction.
  const game::MapHandle* map = running ? game::MainManager::Instance().GetMapHandle() : nullptr;
  const game::SingleFloor* floor = map ? map->GetFloor() : nullptr;
  r["floor_bricks"] = floor ? floor->FinishedBricks() : store.GetInt(game::SingleFloor::kBricksKey);
  const game::GameStats& stats = game::GameStats::Get();
  // Messages created in this run, by kind, and what is still waiting in the list.
  nlohmann::json messages = nlohmann::json::object();
  int total = 0;
  // The list is fixed so that a kind with no messages still shows as 0. A kind outside it is
  // missing from both the object and the total.
  for (const char* kind : {"Broken", "Good", "Begative", "Milestone"}) {
    const auto it = stats.messagesByKind.find(kind);
    const int n = it == stats.messagesByKind.end() ? 0 : it->second;
    messages[kind] = n;
    total += n;
  }
  messages["total"] = total;
  messages["pending"] = running ? game::MainManager::Instance().GetMsgDta().size() : 0;
  r["messages"] = messages;
  r["floors_finished"] = stats.floorsFinished;
  r["bricks_laid"] = stats.bricksLaid;
  r["disasters"] = stats.disasters;
  r["floors_broken"] = stats.floorsBroken;
  // Null means that no halt was recorded, which a 0 could not tell apart from a halt at 0.
  r["workers_halted_at"] = stats.workersHaltedAt ? nlohmann::json(*stats.workersHaltedAt) : nlohmann::json(nullptr);
  r["frames"] = e.time().frameCount;
  // Frames run in full; the others had nothing due and were only counted.
  r["frames_run"] = e.framesRun();
  r["game_seconds"] = e.time().time;
  r["startup_seconds"] = startUpSeconds;
  r["wall_seconds"] = wallSeconds;
  // Start-up time counts on both sides when the caller's wall time covers it: 600 game seconds in
  // 4 wall seconds give 150. A wall time of 0 gives 0, not a division by zero.
  r["game_seconds_per_wall_second"] = wallSeconds > 0 ? e.time().time / wallSeconds : 0.0;
  r["seed"] = e.random().GetSeed();
  if (away) {
    r["away"] = {{"seconds", away->seconds},          {"floors_built", away->floorsBuilt},
                 {"money", away->money},              {"prosperity", away->prosperity},
                 {"disasters", away->disasters},      {"floors_broken", away->floorsBroken}};
  }
  // nlohmann::json keeps object keys sorted, so the text is alphabetical, not in the order
  // assigned above.
  return r.dump(2);
}

}  // namespace app
