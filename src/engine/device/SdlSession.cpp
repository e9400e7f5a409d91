#include "engine/device/SdlSession.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "engine/device/XDisplayWatch.h"

namespace engine::device {

SdlSession::~SdlSession() {
  if (TTF_WasInit()) TTF_Quit();
  // SDL's shutdown puts Xlib's fatal handlers back before it talks to the display: with the
  // display (or the window) gone that would end the process with exit 1. The process is
  // ending anyway; the system takes the connection back.
  if (XDisplayLost()) return;
  SDL_Quit();
}

}  // namespace engine::device
