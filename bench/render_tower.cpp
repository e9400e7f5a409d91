// Render time of the game itself at a saved tower of 10, 5,000 and 20,000 floors, in the
// close view and the overview, on whatever GL the machine has (llvmpipe under Xvfb, or SDL's
// offscreen driver over EGL). median_render_ms is the renderer's own figure (drawing and
// the buffer swap): it should stay within about 1.2x of level 10's at any height.
#include <benchmark/benchmark.h>

#ifdef SKYPERCH_HAVE_WINDOW

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Window.h"
#include "engine/render/Camera.h"
#include "game/core/CommonHandle.h"
#include "game/session/GameSession.h"

namespace {

void BM_GameFrameAtLevel(benchmark::State& state) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  const int level = static_cast<int>(state.range(0));
  const bool overview = state.range(1) != 0;
  const auto dir = std::filesystem::temp_directory_path() / ("skyperch-bench-render-" + std::to_string(level));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    engine::EngineOptions eo;
    eo.persistentDir = dir;
    eo.headless = false;
    game::GameOptions go;
    go.settings.push_back({"CurLevel", false, level, {}});
    game::GameSession session(std::move(eo), go);
    engine::Engine& e = session.engine();
    engine::device::WindowOptions wo;
    wo.vsync = false;
    wo.audio = false;
    wo.fitDisplay = false;
    const char* display = std::getenv("DISPLAY");
    wo.offscreen = !(display && *display);
    const auto devices = engine::device::OpenWindow(e, wo);
    if (!devices) {
      state.SkipWithError("no window");
      return;
    }
    session.LoadMainScene();
    e.SetRenderingEnabled(false);
    session.RunFrames(3);
    if (overview) {
      if (engine::Camera* cam = engine::Camera::main()) cam->transform().SetLocalPosition(game::CommonHandle::CameraOffsetLock);
    }
    e.SetRenderingEnabled(true);
    e.StepFrame();  // uploads the textures
    for (auto _ : state) e.StepFrame();
    const engine::device::FrameStats s = devices->Stats();
    state.counters["median_render_ms"] = s.medianRenderMs;
    state.counters["instances"] = s.instances;
    state.counters["draws"] = s.drawCalls;
  }
  std::filesystem::remove_all(dir);
}

// Arguments: the tower's level, then 0 for the close view or 1 for the overview.
BENCHMARK(BM_GameFrameAtLevel)
    ->ArgsProduct({{10, 5000, 20000}, {0, 1}})
    ->ArgNames({"level", "overview"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240);

}  // namespace

#endif
