// Start-up of a saved tower: the main scene loaded and its first frames run, at level 10
// and at level 10,000,000. Only what the camera can reach is built, so both take about the
// same time and memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/session/GameSession.h"
#include "game/world/MapHandle.h"

namespace {

void BM_StartUpAtLevel(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  const int level = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / ("skyperch-bench-level-" + std::to_string(level));
  std::size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::EngineOptions eo;
    eo.persistentDir = dir;
    game::GameOptions go;
    go.settings.push_back({"MyBest", false, 1, {}});
    go.settings.push_back({"CurLevel", false, level, {}});
    state.ResumeTiming();
    {
      game::GameSession session(std::move(eo), go);
      session.LoadMainScene();
      session.RunFrames(2);
      objects = session.engine().scene().ObjectCount();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.counters["scene_objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_StartUpAtLevel)->Arg(10)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
