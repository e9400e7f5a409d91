// The browser host: the same game session as the desktop window, on the page's canvas.
// The page's frames drive the loop; the data folder is the browser's (IndexedDB), the game
// data is packed beside the program, and every online address is the serving origin.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "../game/AwayStart.h"
#include "../game/SettingArgument.h"
#include "../game/Config.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "engine/device/Window.h"
#include "engine/render/Camera.h"
#include "game/session/GameSession.h"
#include "game/core/GameSeams.h"
#include "game/core/Texts.h"
#include "game/network/NetworkConfig.h"
#include "game/platform/DesktopHost.h"
#include "web/WebPage.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kAssetsDir = "/skyperch";

struct WebGame {
  std::unique_ptr<engine::LogFile> log;
  std::unique_ptr<game::GameSession> session;
  std::optional<engine::device::WindowDevices> devices;
  std::unique_ptr<app::AwayStart> away;
  std::chrono::steady_clock::time_point noted = std::chrono::steady_clock::now();
  bool firstFrame = false;
};

// Lives as long as the page: the browser calls Frame after main has returned.
WebGame* g_game = nullptr;

void Frame() {
  WebGame& g = *g_game;
  engine::Engine& e = g.session->engine();
  if (!g.away->Pass()) e.RunFrame();
  if (!g.firstFrame) {
    g.firstFrame = true;
    web::FirstFrameDrawn();
  }
  web::SetTextInputWanted(e.input().textWanted());
  // The page may be closed at any moment: the session's end is noted once a minute, and
  // when the page hides (skyperch_page_hidden).
  if (std::chrono::steady_clock::now() - g.noted >= std::chrono::minutes(1)) {
    g.noted = std::chrono::steady_clock::now();
    g.away->NoteSessionTime();
  }
}

// The page address's options: "set=KEY=VALUE" (an integer, or s:TEXT) and "lang=zh|en",
// as the desktop's --set and --lang.
struct PageOptions {
  std::vector<game::StoredSetting> settings;
  std::optional<game::Language> language;
};

std::optional<PageOptions> ParsePageOptions(const std::vector<std::string>& args, std::string& error) {
  PageOptions o;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& v = args[i + 1];
    if (args[i] == "--lang") {
      o.language = game::Texts::Parse(v);
      if (!o.language) {
        error = "lang wants zh or en, not '" + v + "'";
        return std::nullopt;
      }
      continue;
    }
    std::optional<game::StoredSetting> s = app::ParseStoredSetting(v, "set", error);
    if (!s) return std::nullopt;
    o.settings.push_back(std::move(*s));
  }
  return o;
}

game::GameOptions SessionOptions(const app::GameConfig& config, const PageOptions& page) {
  game::GameOptions go;
  go.settings = page.settings;
  go.language = page.language;
  go.online = true;
  go.platformHost = true;
  go.platform = config.platform;
  go.localeLanguage = web::PageLanguage();
  return go;
}

}  // namespace

// Called by the page, on the main thread, between frames.
extern "C" {

// The page is hidden (another tab, the phone locked, closing): its frames stop now, so the
// session's end is stored here, before the page writes the data folder away.
EMSCRIPTEN_KEEPALIVE void skyperch_page_hidden() {
  if (g_game && g_game->away) g_game->away->NoteSessionTime();
}

// Text from the on-screen keyboard (or an input method), as typed.
EMSCRIPTEN_KEEPALIVE void skyperch_page_text(const char* utf8) {
  if (g_game) g_game->session->engine().input().AddText(utf8);
}

// Keys the keyboard field takes from the game's own handling: 0 Backspace, 1 Return.
EMSCRIPTEN_KEEPALIVE void skyperch_page_key(int key, int down) {
  if (!g_game) return;
  const engine::KeyCode code = key == 0 ? engine::KeyCode::Backspace : engine::KeyCode::Return;
  g_game->session->engine().input().SetKey(code, down != 0);
}

// What a page's test looks at: the scene shown and where the main camera stands (it follows
// the builder in the close view and leaves it for the overview). JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* skyperch_probe() {
  static std::string text;
  text = "{}";
  if (!g_game) return text.c_str();
  engine::Engine& e = g_game->session->engine();
  engine::Vector3 at{};
  if (engine::Camera* cam = engine::Camera::main()) at = cam->transform().position();
  const engine::device::FrameStats st = g_game->devices ? g_game->devices->Stats() : engine::device::FrameStats{};
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "\"camera\":[%.3f,%.3f,%.3f],\"width\":%d,\"height\":%d,\"frameMs\":%.3f,\"renderMs\":%.3f,"
                "\"frames\":%d,\"drawCalls\":%d}",
                at.x, at.y, at.z, e.app().screen.width, e.app().screen.height, st.medianFrameMs, st.medianRenderMs,
                st.frames, st.drawCalls);
  text = "{\"scene\":\"" + e.activeSceneName() + "\"," + buf;
  return text.c_str();
}
}

int main() {
  std::string error;
  const auto cl = ParsePageOptions(web::PageArguments(), error);
  if (!cl) {
    web::ShowFailure("skyperch: " + error);
    return 2;
  }
  engine::EngineOptions options;
  options.assetsDir = kAssetsDir;
  options.persistentDir = kDataDir;
  options.seed = engine::Random::SeedFromClock();
  options.clock = std::make_unique<engine::SteadyClock>();
  options.headless = false;
  engine::Log::SetConsoleLevel(engine::LogLevel::Info, true);
  auto game = std::make_unique<WebGame>();
  game->log = std::make_unique<engine::LogFile>(std::filesystem::path(kDataDir) / "skyperch.log");

  app::GameConfig config = app::LoadConfig(std::filesystem::path(kDataDir) / "config.json");
  // The page's own origin serves the game and its online services.
  game::NetworkConfig::Current().SetAll(web::PageOrigin());
  app::FillDefaultPages(config.platform, game::NetworkConfig::Current().fileServerBase);
  game::GameSeams::Current().pageOpener = &web::OpenPage;

  game->session = std::make_unique<game::GameSession>(std::move(options), SessionOptions(config, *cl));
  engine::Engine& e = game->session->engine();
  engine::device::WindowOptions wo;
  wo.fontPath = config.fontPath;
  wo.fitDisplay = false;
  wo.resizable = true;
  wo.vsync = true;
  const web::CanvasSize size = web::PageCanvasSize();
  wo.width = size.width;
  wo.height = size.height;
  game->devices = engine::device::OpenWindow(e, wo);
  if (!game->devices) {
    web::ShowFailure("This browser cannot run the game (WebGL2 is needed).");
    return 1;
  }
  game->session->BeginStartUp(game::hotfix::HotUpdateMode::Player);
  game->away = std::make_unique<app::AwayStart>(*game->session);
  g_game = game.release();
  web::Started();
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
