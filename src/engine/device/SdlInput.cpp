/*
 * Turns SDL's window events into the engine's input state and applies two requests of the game to
 * the window: keeping the screen awake and fullscreen. Poll handles those requests first, then
 * drains the SDL event queue into the Input it is given. Mouse and finger positions both end up in
 * drawable pixels with y counted upwards from the bottom edge. Touch drives the same mouse state,
 * with finger slots kept between polls so a drag stays with the finger that began it.
 */
#include "engine/device/SdlInput.h"

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::device {
namespace {

// Returns false for an unlisted key and leaves out unset, so the caller may read it only after
// true.
bool MapKey(SDL_Keycode k, KeyCode* out) {
  switch (k) {
    case SDLK_q: *out = KeyCode::Q; return true;
    case SDLK_w: *out = KeyCode::W; return true;
    case SDLK_a: *out = KeyCode::A; return true;
    case SDLK_s: *out = KeyCode::S; return true;
    case SDLK_d: *out = KeyCode::D; return true;
    case SDLK_e: *out = KeyCode::E; return true;
    case SDLK_SPACE: *out = KeyCode::Space; return true;
    case SDLK_UP: *out = KeyCode::Up; return true;
    case SDLK_DOWN: *out = KeyCode::Down; return true;
    case SDLK_LEFT: *out = KeyCode::Left; return true;
    case SDLK_RIGHT: *out = KeyCode::Right; return true;
    case SDLK_F12: *out = KeyCode::F12; return true;
    case SDLK_F11: *out = KeyCode::F11; return true;
    case SDLK_ESCAPE: *out = KeyCode::Escape; return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: *out = KeyCode::Return; return true;
    case SDLK_BACKSPACE: *out = KeyCode::Backspace; return true;
    case SDLK_DELETE: *out = KeyCode::Delete; return true;
    default: return false;
  }
}

}  // namespace

// SDL gives window units from the top left, which differ from pixels on a high-density display.
// With an 800x600 window and a 1600x1200 drawable, (100, 50) becomes (200, 1100).
Vector2 SdlInput::ToPixels(float x, float y) const {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1;
  const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
  return {x * sx, static_cast<float>(dh) - y * sy};
}

void SdlInput::Poll(Input& input) {
  // The game asks to keep the screen awake; the window honours it.
  if (Engine* engine = Engine::TryGet(); engine && screenKeptOn_ != engine->app().keepScreenOn) {
    screenKeptOn_ = engine->app().keepScreenOn;
    if (*screenKeptOn_) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
  // Fullscreen on the window's display, or back to the window, when the game asks.
  if (Engine* engine = Engine::TryGet(); engine && fullscreen_ != engine->app().fullscreen) {
    // Stored before the switch is tried, so a failed switch warns once and is not retried until
    // the request changes.
    fullscreen_ = engine->app().fullscreen;
    const bool first = !fullscreenLogged_;
    fullscreenLogged_ = true;
    if (SDL_SetWindowFullscreen(window_, *fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      Log::Warning(std::string("fullscreen not switched: ") + SDL_GetError());
    } else if (!first || *fullscreen_) {
      // Starting out windowed is no change worth a line, so the first pass logs only if it goes
      // fullscreen.
      Log::Info(*fullscreen_ ? "window fullscreen" : "window back from fullscreen");
    }
  }
  SDL_Event e;
  int dw = 1, dh = 1;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (Engine* engine = Engine::TryGet()) engine->app().Quit();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        KeyCode k;
        // Held-key repeats are dropped here; typed text arrives separately as SDL_TEXTINPUT. The
        // test order matters, as k is set only when MapKey succeeds.
        if (!e.key.repeat && MapKey(e.key.keysym.sym, &k)) input.SetKey(k, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT: input.AddText(e.text.text); break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) input.SetMousePosition(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events say it
        input.SetMousePosition(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        // Left is 0, right is 1, and every other button counts as 2.
        const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        input.SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped wheel reports negated values, so negating them again gives both settings the
        // same sign.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.AddMouseScroll({flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        const Vector2 p{e.tfinger.x * static_cast<float>(dw), static_cast<float>(dh) - e.tfinger.y * static_cast<float>(dh)};
        const std::int64_t id = e.tfinger.fingerId;
        if (e.type == SDL_FINGERDOWN) {
          // A negative id marks a free slot. The first finger acts as pointer and button 0, the
          // second as button 1 without moving the pointer; further fingers are ignored.
          if (firstFinger_ < 0) firstFinger_ = id;
          else if (secondFinger_ < 0) secondFinger_ = id;
        }
        if (id == firstFinger_) {
          input.SetMousePosition(p);
          if (e.type != SDL_FINGERMOTION) input.SetMouseButton(0, e.type == SDL_FINGERDOWN);
          // Freed last, because the release above must still match this id.
          if (e.type == SDL_FINGERUP) firstFinger_ = -1;
        } else if (id == secondFinger_) {
          if (e.type != SDL_FINGERMOTION) input.SetMouseButton(1, e.type == SDL_FINGERDOWN);
          if (e.type == SDL_FINGERUP) secondFinger_ = -1;
        }
        break;
      }
      default: break;
    }
  }
}

}  // namespace engine::device
