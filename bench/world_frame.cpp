// One frame of the whole game (every handler, physics, tweens, the scheduler) with three
// hired workers, at tower levels 5, 500 and 5,000: the cost of a frame must not grow with
// the finished floors below the construction floor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/FileWriter.h"
#include "game/session/GameSession.h"

namespace {

void BM_GameFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  const auto dir = std::filesystem::temp_directory_path() / ("skyperch-bench-frame-" + std::to_string(level));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    engine::EngineOptions eo;
    eo.persistentDir = dir;
    game::GameOptions go;
    for (const char* key : {"PersonA", "PersonB", "PersonC"}) go.settings.push_back({key, false, 10, {}});
    go.settings.push_back({"CurLevel", false, level, {}});
    go.settings.push_back({"Defense", false, 100, {}});
    game::GameSession session(std::move(eo), go);
    session.LoadMainScene();
    // Into the steady loop: workers walking, climbing and laying.
    session.RunSeconds(60);
    engine::Engine& e = session.engine();
    for (auto _ : state) e.StepFrame(1.0 / 60.0);
    state.counters["objects"] = static_cast<double>(e.scene().ObjectCount());
  }
  // The message file is written in the background: let it finish before its folder goes.
  engine::FileWriter::Shared().Flush();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_GameFrame)->Arg(5)->Arg(500)->Arg(5000)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
