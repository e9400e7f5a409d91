// The game executable: the windowed game, or a headless run of N game seconds.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "AwayStart.h"
#include "CommandLine.h"
#include "Config.h"
#include "HeadlessReport.h"
#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "engine/http/HttpClient.h"
#include "engine/resources/AssetLocator.h"
#include "engine/store/FileWriter.h"
#include "engine/store/FolderLock.h"
#include "engine/store/PlainFile.h"
#ifdef SKYPERCH_HAS_WINDOW
#include "engine/device/Window.h"
#endif
#include "engine/render/Camera.h"
#include "game/core/CommonHandle.h"
#include "game/session/GameSession.h"
#include "game/core/GameSeams.h"
#include "game/core/MainMono.h"
#include "game/network/NetworkConfig.h"
#include "game/platform/DesktopHost.h"
#include "game/platform/PlatformSetup.h"
#include "game/ui/PanelGameSetting.h"

namespace {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "skyperch";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "skyperch";
  }
  return std::filesystem::current_path() / "skyperch-data";
}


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

// The start-up scene waits on file and network reads that take real time, so a headless
// run steps it at the pace of the clock on the wall (its one-second waits stay one second)
// until the main scene has started; the asked seconds are played there. A start-up that
// never gets there in the time limit is reported as it stands.
bool StepStartUpInRealTime(game::GameSession& session, double limitSeconds) {
  engine::Engine& e = session.engine();
  constexpr double kFrame = 1.0 / 60.0;
  const auto begin = std::chrono::steady_clock::now();
  auto next = begin;
  while (!(session.mono() && session.mono()->started())) {
    if (e.app().quitRequested) return false;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() > limitSeconds) {
      engine::Log::Error("start-up did not reach the main scene in " + std::to_string(static_cast<int>(limitSeconds)) +
                         " s");
      return false;
    }
    e.StepFrame(kFrame);
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kFrame));
    std::this_thread::sleep_until(next);
  }
  return true;
}

int RunHeadless(const app::CommandLine& cl, const app::GameConfig& config, engine::EngineOptions options) {
  game::GameOptions go = SessionOptions(cl, config);
  // Nobody watches a headless video: rewards arrive at once.
  go.platform.videoSeconds = 0;
  game::GameSession session(std::move(options), go);
  session.engine().SetSkipQuietFrames(cl.stepEvents);
  const auto mode = game::hotfix::ParseHotUpdateMode(cl.hotUpdate);
  session.BeginStartUp(mode ? *mode : game::hotfix::HotUpdateMode::Off);
  const auto start = std::chrono::steady_clock::now();
  double startUpSeconds = 0;
  bool startedUp = true;
  // --away: the replay the windowed start makes, from the same point (the main scene
  // loaded, before its first frame), then any --seconds of play.
  std::optional<game::AwaySummary> away;
  if (cl.awaySeconds > 0) {
    engine::Engine& en = session.engine();
    // A start-up scene first runs in real time until it hands over, as in the window.
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 120 * 60 && en.activeSceneName() != "MainScene" && !en.app().quitRequested; ++i) {
      en.StepFrame();
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
      std::this_thread::sleep_until(next);
    }
    startUpSeconds = en.time().time;
    startedUp = en.activeSceneName() == "MainScene";
    game::AwayProgress replay(en, cl.awaySeconds, game::AwayProgress::NowUnix());
    if (replay.Advance(-1)) away = replay.summary();
  } else if (mode) {
    // Long enough for the client's time-outs and the three list reads a second apart.
    startedUp = StepStartUpInRealTime(session, 120);
    startUpSeconds = session.engine().time().time;
  }
  if (cl.seconds > 0 || away) {
    session.RunSeconds(cl.seconds);
  } else if (!session.mono() || !session.mono()->started()) {
    // --seconds 0: the start-up alone, in one frame that takes no game time.
    session.RunFrames(1, 0.0);
  }
  // Let answers still on their way arrive (a few seconds at most), without game time.
  engine::Engine& e = session.engine();
  for (int i = 0; i < 300 && (e.http().InFlight() > 0 || e.mainLoop().Pending() > 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    e.mainLoop().Drain();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string report = app::HeadlessReport(session, wall, startUpSeconds, away ? &*away : nullptr);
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
  if (!startedUp) {
    std::fprintf(stderr, "skyperch: the start-up scene did not lead into the game\n");
    return 1;
  }
  return 0;
}

#ifdef SKYPERCH_HAS_WINDOW
// Where the player left the window, kept in the data folder between runs.
std::filesystem::path PlacementFile(engine::Engine& e) { return e.app().persistentDataPath / "window.json"; }

std::optional<engine::device::WindowRect> LoadPlacement(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  engine::device::WindowRect r;
  for (auto [key, into] : {std::pair{"x", &r.x}, {"y", &r.y}, {"width", &r.width}, {"height", &r.height}}) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    *into = it->get<int>();
  }
  return r;
}

void SavePlacement(const std::filesystem::path& file, const engine::device::WindowRect& r) {
  const nlohmann::json j = {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
  std::string error;
  if (!engine::WriteFileAtomically(file, j.dump() + "\n", &error)) engine::Log::Warning("window place not kept: " + error);
}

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
  e.SetSkipQuietFrames(cl.stepEvents);

  engine::device::WindowOptions wo;
  wo.fontPath = config.fontPath;
  wo.offscreen = capture && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  wo.vsync = !capture;
  // Screenshots keep the fixed size; a player's window fits the display.
  wo.fitDisplay = !capture;
  if (!capture) wo.restore = LoadPlacement(PlacementFile(e));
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
  // Fullscreen if the player left it so.
  game::PanelGameSetting::ApplyStoredFullscreen();
  auto nextFrame = std::chrono::steady_clock::now();
  // The time away is replayed before the main scene's first frame; the session's end is
  // noted once a minute and at the end.
  app::AwayStart away(session);
  auto noted = std::chrono::steady_clock::now();
  long long mainFrames = 0;
  bool overviewSet = !cl.overview;
  while (!e.app().quitRequested) {
    if (devices->DisplayLost()) {
      engine::Log::Warning("the display went away; the game closes as on a quit");
      break;
    }
    if (!away.Pass()) {
      e.RunFrame();
      if (e.activeSceneName() == "MainScene") ++mainFrames;
    }
    // --view overview: once the game has placed its camera, move it to the overview offset.
    if (!overviewSet && mainFrames > 2) {
      if (engine::Camera* cam = engine::Camera::main()) cam->transform().SetLocalPosition(game::CommonHandle::CameraOffsetLock);
      overviewSet = true;
    }
    if (std::chrono::steady_clock::now() - noted >= std::chrono::minutes(1)) {
      noted = std::chrono::steady_clock::now();
      away.NoteSessionTime();
    }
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
    if (e.input().TakeKeyPress(engine::KeyCode::F11)) game::PanelGameSetting::ToggleFullscreen();
    if (e.input().TakeKeyPress(engine::KeyCode::F12)) {
      const auto file = e.app().persistentDataPath / ("screenshot-" + Stamp() + ".png");
      if (devices->SaveScreenshot(e.scene(), file)) engine::Log::Info("screenshot " + file.string());
    }
  }
  away.NoteSessionTime();
  if (const auto place = devices->Placement()) SavePlacement(PlacementFile(e), *place);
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
  if (cl->version) {
    std::puts(app::Version());
    return 0;
  }
  std::string assetsError;
  const auto assets = engine::AssetLocator::Find(&assetsError);
  if (!assets) {
    std::fprintf(stderr, "skyperch: %s\n", assetsError.c_str());
    return 1;
  }
  engine::EngineOptions options;
  options.assetsDir = *assets;
  options.persistentDir = cl->dataDir.empty() ? DefaultDataDir() : std::filesystem::path(cl->dataDir);
  options.seed = cl->seed ? *cl->seed : engine::Random::SeedFromClock();
  std::error_code ec;
  std::filesystem::create_directories(options.persistentDir, ec);
  if (ec) {
    std::fprintf(stderr, "skyperch: cannot create data folder %s\n", options.persistentDir.string().c_str());
    return 1;
  }
  // One game per data folder: a second one would overwrite the first's progress with its own.
  const engine::FolderLock folderLock(options.persistentDir);
  if (folderLock.state() == engine::FolderLock::State::InUse) {
    const std::string by = folderLock.holder() ? " (process " + std::to_string(*folderLock.holder()) + ")" : "";
    std::fprintf(stderr, "skyperch: the data folder %s is in use by another running game%s; close that one first\n",
                 options.persistentDir.string().c_str(), by.c_str());
    return 1;
  }
  if (!folderLock.held()) {
    std::fprintf(stderr, "skyperch: cannot lock the data folder: %s\n", folderLock.error().c_str());
    return 1;
  }
  // The save must be a plain file: a FIFO would hang the start, a link would write elsewhere.
  for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm", "prefs.sqlite-journal"}) {
    const auto file = options.persistentDir / name;
    if (const auto what = engine::NotAPlainFile(file)) {
      std::fprintf(stderr, "skyperch: %s is %s, not a save file; move it out of the data folder\n",
                   file.string().c_str(), what->c_str());
      return 1;
    }
  }
  engine::Log::SetConsoleLevel(cl->verbose ? engine::LogLevel::Info : engine::LogLevel::Error, true);
  // Every log line goes to skyperch.log in the data folder as it is written; the console
  // shows errors unless --verbose.
  const engine::LogFile logFile(options.persistentDir / "skyperch.log");
  if (!logFile.ok()) std::fprintf(stderr, "skyperch: cannot open skyperch.log: %s\n", logFile.error().c_str());
  app::GameConfig config = app::LoadConfig(cl->configPath.empty() ? app::DefaultConfigPath() : std::filesystem::path(cl->configPath));
  if (!cl->server.empty()) game::NetworkConfig::Current().SetAll(cl->server);
  app::FillDefaultPages(config.platform, game::NetworkConfig::Current().fileServerBase);
  game::GameSeams::Current().pageOpener = &game::DesktopHost::OpenWithDesktop;

  if (cl->headless) return RunHeadless(*cl, config, std::move(options));
#ifdef SKYPERCH_HAS_WINDOW
  return RunWindowed(*cl, config, std::move(options));
#else
  std::fprintf(stderr, "skyperch: this build has no window; run with --headless --seconds N\n");
  return 1;
#endif
}
