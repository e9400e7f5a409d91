// A whole seeded day of game time (86,400 s, 5,184,000 frames at 1/60 s) with three
// level-10 workers, as `skyperch --headless --seconds 86400 --seed 7` runs it: start-up,
// every frame, the store commits. The time away replays such days, so this is the figure
// that says how long a player waits after a day away (goal: under a second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/FileWriter.h"
#include "game/core/GameSession.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"

namespace {

void BM_SeededDay(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  const auto dir = std::filesystem::temp_directory_path() / "skyperch-bench-day";
  int level = 0, money = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::FileWriter::Shared().Flush();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    state.ResumeTiming();
    {
      engine::EngineOptions eo;
      eo.persistentDir = dir;
      eo.seed = 7;
      game::GameOptions go;
      for (const char* key : {"PersonA", "PersonB", "PersonC"}) go.settings.push_back({key, false, 10, {}});
      game::GameSession session(std::move(eo), go);
      session.LoadMainScene();
      session.RunSeconds(state.range(0));
      level = game::MainManager::Instance().GetLevel();
      money = game::DataManager::Instance().GetGold();
    }
  }
  // The same game every time: level 30 and 29,265,810 money at the end of the seeded day.
  state.counters["level"] = level;
  state.counters["money"] = money;
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  engine::FileWriter::Shared().Flush();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SeededDay)->Arg(86400)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
