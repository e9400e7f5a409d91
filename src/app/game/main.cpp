// The game executable: the windowed game, or a headless run of N game seconds.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "CommandLine.h"
#include "Config.h"
#include "HeadlessReport.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#ifdef SKYPERCH_HAS_WINDOW
#include "engine/device/Window.h"
#endif
#include "engine/render/Camera.h"
#include "game/core/CommonHandle.h"
#include "game/core/GameSession.h"
#include "game/network/NetworkConfig.h"
#include "game/platform/PlatformSetup.h"

namespace {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "skyperch";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "skyperch";
  }
  return std::filesystem::current_path() / "skyperch-data";
}

std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("SKYPERCH_ASSETS"); env && *env) return env;
  return SKYPERCH_SOURCE_ASSETS;
}

// Every log line goes to skyperch.log in the data folder; the console shows warnings
// and errors unless --verbose.
class LogFile {
 public:
  explicit LogFile(const std::filesystem::path& path) : out_(path, std::ios::app) {
    id_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view text) {
      std::lock_guard lock(mutex_);
      out_ << text << '\n';
    });
  }
  ~LogFile() { engine::Log::RemoveSink(id_); }

 private:
  std::mutex mutex_;
  std::ofstream out_;
  int id_ = 0;
};

game::GameOptions SessionOptions(const app::CommandLine& cl, const app::GameConfig& config) {
  game::GameOptions go;
  go.settings = cl.settings;
  go.debugKeys = cl.debug;
  go.online = true;
  go.platformHost = true;
  go.platform = config.platform;
  go.language = cl.language;
  go.localeLanguage = game::Texts::FromLocale();
  return go;
}

int RunHeadless(const app::CommandLine& cl, const app::GameConfig& config, engine::EngineOptions options) {
  game::GameOptions go = SessionOptions(cl, config);
  // Nobody watches a headless video: rewards arrive at once.
  go.platform.videoSeconds = 0;
  game::GameSession session(std::move(options), go);
  const auto mode = game::hotfix::ParseHotUpdateMode(cl.hotUpdate);
  session.BeginStartUp(mode ? *mode : game::hotfix::HotUpdateMode::Off);
  const auto start = std::chrono::steady_clock::now();
  session.RunSeconds(cl.seconds);
  // Let answers still on their way arrive (a few seconds at most), without game time.
  engine::Engine& e = session.engine();
  for (int i = 0; i < 300 && (e.http().InFlight() > 0 || e.mainLoop().Pending() > 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    e.mainLoop().Drain();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string report = app::HeadlessReport(session, wall);
  if (cl.reportPath == "-") {
    std::cout << report << std::endl;
  } else if (!cl.reportPath.empty()) {
    std::ofstream out(cl.reportPath);
    out << report << '\n';
    if (!out) {
      std::fprintf(stderr, "skyperch: cannot write report %s\n", cl.reportPath.c_str());
      return 1;
    }
  }
  return 0;
}

#ifdef SKYPERCH_HAS_WINDOW
std::string Stamp() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The windowed game. With --screenshot it renders offscreen when there is no display,
// steps exact 1/60 s frames (so it reaches the same state as a headless run of the same
// seed), draws only the last frame and writes it.
int RunWindowed(const app::CommandLine& cl, const app::GameConfig& config, engine::EngineOptions options) {
  const bool capture = !cl.screenshotPath.empty();
  options.headless = false;
  if (!capture) options.clock = std::make_unique<engine::SteadyClock>();
  game::GameOptions go = SessionOptions(cl, config);
  if (capture) go.platform.videoSeconds = 0;
  game::GameSession session(std::move(options), go);
  engine::Engine& e = session.engine();

  engine::device::WindowOptions wo;
  wo.fontPath = config.fontPath;
  wo.offscreen = capture && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  wo.vsync = !capture;
  const auto devices = engine::device::OpenWindow(e, wo);
  if (!devices) {
    std::fprintf(stderr, "skyperch: no display to open a window on; run with --headless --seconds N\n");
    return 1;
  }
  // The window opens on the start-up scene; a screenshot run goes straight to the game.
  const auto mode = game::hotfix::ParseHotUpdateMode(cl.hotUpdate);
  session.BeginStartUp(mode ? *mode : capture ? game::hotfix::HotUpdateMode::Off : game::hotfix::HotUpdateMode::Player);
  const auto started = std::chrono::steady_clock::now();
  bool firstFrameTimed = false;
  if (capture) {
    const int frames = static_cast<int>(std::llround(cl.after * 60.0));
    e.SetRenderingEnabled(false);
    for (int i = 0; i < frames && !e.app().quitRequested; ++i) e.StepFrame();
    // The debug view only moves the camera: the game has stepped the same frames either way.
    if (cl.overview) {
      if (engine::Camera* cam = engine::Camera::main()) cam->transform().SetLocalPosition(game::CommonHandle::CameraOffsetLock);
    }
    e.SetRenderingEnabled(true);
    e.StepFrame();
    const bool ok = devices->SaveScreenshot(e.scene(), cl.screenshotPath);
    if (!ok) {
      std::fprintf(stderr, "skyperch: cannot write %s\n", cl.screenshotPath.c_str());
      return 1;
    }
    return 0;
  }
  auto nextFrame = std::chrono::steady_clock::now();
  while (!e.app().quitRequested) {
    e.RunFrame();
    // With --after a windowed run (say, for --fps-report) ends after that many real seconds.
    if (cl.after > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= cl.after) {
      e.app().Quit();
    }
    // Vsync paces most displays; where it is ignored (virtual displays) keep to the frame rate.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, e.app().targetFrameRate)));
    nextFrame += period;
    const auto now = std::chrono::steady_clock::now();
    if (nextFrame > now) {
      std::this_thread::sleep_until(nextFrame);
    } else {
      nextFrame = now;
    }
    if (!firstFrameTimed) {
      firstFrameTimed = true;
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      engine::Log::Info("first frame drawn after " + std::to_string(static_cast<int>(ms)) + " ms");
    }
    if (e.input().GetKeyDown(engine::KeyCode::F12)) {
      const auto file = e.app().persistentDataPath / ("screenshot-" + Stamp() + ".png");
      if (devices->SaveScreenshot(e.scene(), file)) engine::Log::Info("screenshot " + file.string());
    }
  }
  if (cl.fpsReport) {
    const engine::device::FrameStats st = devices->Stats();
    std::printf("median frame %.2f ms (%.1f fps), median render %.2f ms, %d draw calls, %d instances\n",
                st.medianFrameMs, st.medianFrameMs > 0 ? 1000.0 / st.medianFrameMs : 0.0, st.medianRenderMs,
                st.drawCalls, st.instances);
  }
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto cl = app::ParseCommandLine(argc, argv, error);
  if (!cl) {
    std::fprintf(stderr, "skyperch: %s\n", error.c_str());
    return 2;
  }
  if (cl->help) {
    std::puts(app::Usage());
    return 0;
  }
  engine::EngineOptions options;
  options.assetsDir = AssetsDir();
  options.persistentDir = cl->dataDir.empty() ? DefaultDataDir() : std::filesystem::path(cl->dataDir);
  options.seed = cl->seed ? *cl->seed : engine::Random::SeedFromClock();
  std::error_code ec;
  std::filesystem::create_directories(options.persistentDir, ec);
  if (ec) {
    std::fprintf(stderr, "skyperch: cannot create data folder %s\n", options.persistentDir.string().c_str());
    return 1;
  }
  engine::Log::SetConsoleLevel(cl->verbose ? engine::LogLevel::Info : engine::LogLevel::Error, true);
  LogFile logFile(options.persistentDir / "skyperch.log");
  const app::GameConfig config = app::LoadConfig(cl->configPath.empty() ? app::DefaultConfigPath() : std::filesystem::path(cl->configPath));
  if (!cl->server.empty()) game::NetworkConfig::Current().SetAll(cl->server);

  if (cl->headless) return RunHeadless(*cl, config, std::move(options));
#ifdef SKYPERCH_HAS_WINDOW
  return RunWindowed(*cl, config, std::move(options));
#else
  std::fprintf(stderr, "skyperch: this build has no window; run with --headless --seconds N\n");
  return 1;
#endif
}
