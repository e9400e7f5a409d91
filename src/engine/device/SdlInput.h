// Feeds engine::Input from SDL events: the mouse or a first touch is pointer button 0, the
// right button (or a second finger) is button 1, the wheel, WASD/arrows and the few named keys,
// typed text, and the window's close button as a quit request. It also keeps the screen
// awake while the game asks for it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/input/Input.h"

struct SDL_Window;

namespace engine::device {

class SdlInput final : public InputSource {
 public:
  explicit SdlInput(SDL_Window* window) : window_(window) {}
  void Poll(Input& input) override;

 private:
  // Window coordinates to drawable pixels from the bottom left.
  Vector2 ToPixels(float x, float y) const;

  SDL_Window* window_;
  std::int64_t firstFinger_ = -1;
  std::int64_t secondFinger_ = -1;
  std::optional<bool> screenKeptOn_;  // unknown until the first frame sets it
  std::optional<bool> fullscreen_;
  bool fullscreenLogged_ = false;
};

}  // namespace engine::device
