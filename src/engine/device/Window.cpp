/*
 * Opens the SDL window with its OpenGL context and hands the engine a renderer, an input source
 * and, if wanted, sound. OpenWindow does the steps in a fixed order: choose the video driver,
 * start SDL, set the GL attributes, place and create the window, mend its fit, then create the
 * context and the devices. The placement helpers work in client area coordinates and add the frame
 * themselves. The returned WindowDevices holds plain pointers to what the engine now owns, for
 * screenshots, statistics and saving the window's place.
 */
#include "engine/device/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/GlRenderer.h"
#include "engine/device/SdlAudioDevice.h"
#include "engine/device/SdlInput.h"
#include "engine/device/SdlSession.h"
#include "engine/device/XDisplayWatch.h"
#include "engine/resources/Png.h"

namespace engine::device {
namespace {

// SDL falls back to its offscreen driver when there is no display; a player asking for a
// window must hear that instead of getting an invisible one.
[[maybe_unused]] bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (x && *x) || (wayland && *wayland);
}

// Falls back to a display's full bounds when its usable area can't be read, and leaves out a
// display that gives neither. The list is empty when SDL reports no displays or an error, so
// callers check before they take front().
std::vector<WindowRect> UsableAreas() {
  std::vector<WindowRect> areas;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) {
      areas.push_back({r.x, r.y, r.w, r.h});
    }
  }
  return areas;
}

// Gives zero insets when the video driver can't tell the border sizes, which makes the later fit
// check treat the client area as the whole window.
FrameInsets Frame(SDL_Window* window) {
  FrameInsets f;
  if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
  return f;
}

}  // namespace

WindowRect FitPortrait(const WindowRect& area, int width, int height, const FrameInsets& frame) {
  // At least 1, so a frame larger than the area still leaves a positive size to scale.
  const int availW = std::max(1, area.width - frame.left - frame.right);
  const int availH = std::max(1, area.height - frame.top - frame.bottom);
  // Height first (portrait windows meet the top and bottom first); the width follows the
  // aspect, rounded down so the frame never spills over.
  int h = availH;
  // Multiplied in 64 bits so the product can't overflow an int. For 540x1124 in a 1920x1040 area
  // without a frame, h is 1040 and w is 561600 / 1124, rounded down to 499.
  int w = static_cast<int>(static_cast<long long>(h) * width / height);
  // A narrow area limits the width instead: with 400 pixels available, 499 is too wide, so w
  // becomes 400 and h becomes 400 * 1124 / 540 = 832.
  if (w > availW) {
    w = availW;
    h = static_cast<int>(static_cast<long long>(w) * height / width);
  }
  const int outerW = w + frame.left + frame.right;
  const int outerH = h + frame.top + frame.bottom;
  // Centres the outer rectangle, then steps in by the left and top insets because the result is
  // the client area. With the 499x1040 window above, x is (1920 - 499) / 2 = 710 and y is 0.
  return {area.x + (area.width - outerW) / 2 + frame.left, area.y + (area.height - outerH) / 2 + frame.top, w, h};
}

// Grows the client area by the frame and looks for one area that holds all of it. Touching an edge
// still counts as inside, a window spanning two displays does not fit, and an empty list gives
// false.
bool FitsOnADisplay(const WindowRect& window, const std::vector<WindowRect>& areas, const FrameInsets& frame) {
  if (window.width <= 0 || window.height <= 0) return false;
  const int x0 = window.x - frame.left, y0 = window.y - frame.top;
  const int x1 = window.x + window.width + frame.right, y1 = window.y + window.height + frame.bottom;
  return std::any_of(areas.begin(), areas.end(), [&](const WindowRect& a) {
    return x0 >= a.x && y0 >= a.y && x1 <= a.x + a.width && y1 <= a.y + a.height;
  });
}

std::optional<WindowRect> WindowDevices::Placement() const {
  if (!window) return std::nullopt;
  WindowRect r;
  SDL_GetWindowPosition(window, &r.x, &r.y);
  SDL_GetWindowSize(window, &r.width, &r.height);
  return r;
}

bool WindowDevices::SaveScreenshot(Scene& scene, const std::filesystem::path& file) const {
  if (!renderer) return false;
  const auto shot = renderer->CaptureFrame(scene);
  if (!shot) return false;
  // An error from creating the folders is not looked at here; if the folder is still missing, the
  // write below fails and its result is what the caller gets.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return png::WriteFile(*shot, file);
}

FrameStats WindowDevices::Stats() const { return renderer ? renderer->Stats() : FrameStats{}; }

bool WindowDevices::DisplayLost() const { return XDisplayLost(); }

std::optional<WindowDevices> OpenWindow(Engine& engine, const WindowOptions& options) {
#ifndef __EMSCRIPTEN__  // in a browser the page's canvas is the window
  if (options.offscreen) {
    // The driver hints have to be in place before SDL_Init, which picks the driver. The EGL
    // variable is set without overwriting, so a value from the user's environment stays.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Mesa draws without any display through its surfaceless EGL platform.
    setenv("EGL_PLATFORM", "surfaceless", 0);
  } else if (!HasDisplay()) {
    Log::Info("No display found (DISPLAY is not set); run with --headless to play without a window");
    return std::nullopt;
  } else if (!std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    // Only X is there: do not let SDL probe Wayland (it prints its own complaints).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Info(std::string("No display found (") + SDL_GetError() + "); run with --headless to play without a window");
    return std::nullopt;
  }
  // Made right after SDL_Init succeeds, so the early returns below shut SDL down through its
  // destructor. The renderer and the audio device get the same session.
  auto session = std::make_shared<SdlSession>();
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL_Init can succeed on a driver that shows nothing, so success alone doesn't prove there is a
  // visible display.
  if (!options.offscreen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    Log::Info("No display found (video driver " + std::string(driver) + "); run with --headless to play without a window");
    return std::nullopt;
  }

#ifdef __EMSCRIPTEN__
  // WebGL2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // SDL reads the GL attributes when it creates the window and the context, so all of them are set
  // before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  // Where the window opens: the last place if it still fits, else as large as the display
  // allows. The frame is only known once the window exists; the fit is mended then.
  const bool fit = options.fitDisplay && !options.offscreen;
  const std::vector<WindowRect> areas = fit ? UsableAreas() : std::vector<WindowRect>{};
  // Tested without a frame, since none is known yet. An empty area list also means no restore, and
  // the window then opens centred at the requested size.
  const bool restore = fit && options.restore && FitsOnADisplay(*options.restore, areas);
  WindowRect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), options.width,
                   options.height};
  if (restore) {
    place = *options.restore;
  } else if (fit && !areas.empty()) {
    place = FitPortrait(areas.front(), options.width, options.height);
  }
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
  if (!window) {
    Log::Error(std::string("Cannot open the window: ") + SDL_GetError() + "; run with --headless to play without a window");
    return std::nullopt;
  }
  SDL_SetWindowMinimumSize(window, 270, 400);
  // Needs the created window, because its X id is what tells errors on this window from others.
  if (!options.offscreen) WatchXDisplay(window);
  if (fit && !areas.empty()) {
    // Lets SDL take in waiting window system events, so that the frame, position and size read
    // next are as current as possible.
    SDL_PumpEvents();
    const FrameInsets frame = Frame(window);
    WindowRect now;
    SDL_GetWindowPosition(window, &now.x, &now.y);
    SDL_GetWindowSize(window, &now.width, &now.height);
    if (!FitsOnADisplay(now, areas, frame)) {
      // A restored window that spills over is refitted as well: it gets the largest size on the
      // first display, not a small shift from its old place.
      const WindowRect mended = FitPortrait(areas.front(), options.width, options.height, frame);
      SDL_SetWindowSize(window, mended.width, mended.height);
      SDL_SetWindowPosition(window, mended.x, mended.y);
    }
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    Log::Error(std::string("Cannot create an OpenGL 3.3 context: ") + SDL_GetError() +
               "; run with --headless to play without a window");
    // The window goes before the session leaves scope and shuts SDL down.
    SDL_DestroyWindow(window);
    return std::nullopt;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

  auto renderer = std::make_unique<GlRenderer>(window, context, session);
  std::string error;
  if (!renderer->Init(options.fontPath, &error)) {
    Log::Error("OpenGL renderer failed: " + error);
    return std::nullopt;
  }
  WindowDevices devices;
  // Taken before the unique_ptr is moved into the engine; the move passes on ownership and leaves
  // the object where it is, so the pointer stays good. The drawable size is read before the move
  // for the same reason.
  devices.renderer = renderer.get();
  devices.window = window;
  const Vector2 size = renderer->drawableSize();
  engine.app().screen.width = static_cast<int>(size.x);
  engine.app().screen.height = static_cast<int>(size.y);
  engine.app().headless = false;
  engine.SetInputSource(std::make_unique<SdlInput>(window));
  engine.SetRenderer(std::move(renderer));

  if (options.audio) {
    // A missing sound device doesn't stop the run: devices.audio stays false and the log line says
    // so.
    if (auto audio = SdlAudioDevice::Open(session)) {
      engine.SetAudioDevice(std::move(audio));
      devices.audio = true;
    }
  }
  // Holds the GL renderer string, which can be null; the log then shows a question mark.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::Info("window " + std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)) +
            ", OpenGL on " + (version ? version : "?") + (devices.audio ? "" : ", no sound"));
  return devices;
}

}  // namespace engine::device
