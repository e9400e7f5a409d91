#include "engine/device/XDisplayWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <string>

#include "engine/core/Log.h"

#if SKYPERCH_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace engine::device {
namespace {

std::atomic<bool> lost{false};

#if SKYPERCH_HAVE_X11
std::atomic<unsigned long> watchedWindow{0};
std::atomic<int> errorsLogged{0};

// Called inside Xlib: no X requests here, only notes.
int OnXError(Display* display, XErrorEvent* e) {
  const bool ours = e->resourceid == watchedWindow.load();
  if (ours && (e->error_code == BadWindow || e->error_code == BadDrawable)) lost = true;
  if (errorsLogged.fetch_add(1) < 5) {
    char text[160] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    Log::Warning(std::string("X error ") + text + " (request " + std::to_string(e->request_code) + "." +
                 std::to_string(e->minor_code) + ")" + (ours ? " on the game's window" : ""));
  }
  return 0;
}

int OnXIoError(Display*) {
  if (!lost.exchange(true)) Log::Warning("the connection to the X display broke; saving and closing");
  return 0;
}

// Returning from here (instead of Xlib's exit) leaves the connection marked dead: later
// calls on it do nothing, and the game's loop closes down normally.
void OnXIoErrorExit(Display*, void*) { lost = true; }
#endif

}  // namespace

bool WatchXDisplay(SDL_Window* window) {
#if SKYPERCH_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  watchedWindow = info.info.x11.window;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  XSetIOErrorExitHandler(info.info.x11.display, OnXIoErrorExit, nullptr);
  return true;
#else
  (void)window;
  return false;
#endif
}

bool XDisplayLost() { return lost.load(); }

}  // namespace engine::device
