// CPU of the idle game window per minute of play, at minute 1 and at minute 30 of a seeded
// session with three workers: the game is stepped to that minute without drawing (the
// minutes are simulated), then a few seconds of frames are drawn through the GL renderer
// at 60 frames a second (offscreen when there is no display). "cpu_pct" is the share of one
// core those frames take (all threads: the software rasteriser's too), "main_pct" the
// game's own thread. SKYPERCH_BENCH_SHOT=<prefix> writes <prefix>-<minute>.png of each. The two minutes must cost about the same: nothing the session piles
// up may make an idle frame dearer.
#include <benchmark/benchmark.h>

#ifdef SKYPERCH_HAVE_WINDOW

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Window.h"
#include "engine/store/FileWriter.h"
#include "game/session/GameSession.h"

namespace {

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_IdleWindowCpu(benchmark::State& state) {
  const int minute = static_cast<int>(state.range(0));
  constexpr int kFramesDrawn = 300;  // five seconds at 60 fps
  engine::Log::SetConsoleLevel(engine::LogLevel::Error, true);
  const auto dir = std::filesystem::temp_directory_path() / ("skyperch-bench-idle-" + std::to_string(minute));
  double cpu = 0, main = 0;
  int drawCalls = 0, instances = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::FileWriter::Shared().Flush();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    {
      engine::EngineOptions eo;
      eo.persistentDir = dir;
      eo.seed = 7;
      eo.headless = false;
      game::GameOptions go;
      for (const char* key : {"PersonA", "PersonB", "PersonC"}) go.settings.push_back({key, false, 10, {}});
      go.platform.videoSeconds = 0;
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
      session.BeginStartUp(game::hotfix::HotUpdateMode::Off);
      e.SetRenderingEnabled(false);
      for (long i = 0; i < 60L * 60 * minute && !e.app().quitRequested; ++i) e.StepFrame();
      e.SetRenderingEnabled(true);
      for (int i = 0; i < 30; ++i) e.StepFrame();  // textures and glyphs made once
      state.ResumeTiming();
      const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      for (int i = 0; i < kFramesDrawn; ++i) e.StepFrame();
      cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
      main = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
      state.PauseTiming();
      if (const char* shot = std::getenv("SKYPERCH_BENCH_SHOT")) {
        devices->SaveScreenshot(e.scene(), std::string(shot) + "-" + std::to_string(minute) + ".png");
      }
      const engine::device::FrameStats s = devices->Stats();
      drawCalls = s.drawCalls;
      instances = s.instances;
    }
    state.ResumeTiming();
  }
  // CPU seconds per second of frames at 60 fps, as a share of one core.
  const double seconds = kFramesDrawn / 60.0;
  state.counters["cpu_pct"] = 100.0 * cpu / seconds;
  state.counters["main_pct"] = 100.0 * main / seconds;
  state.counters["cpu_s_per_min"] = 60.0 * cpu / seconds;
  state.counters["draws"] = drawCalls;
  state.counters["drawn"] = instances;
}

BENCHMARK(BM_IdleWindowCpu)->Arg(1)->Arg(30)->ArgName("minute")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

#endif
