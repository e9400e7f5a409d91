/*
 * Shuts down SDL_ttf, if it was started, before SDL itself.
 */
#include "engine/device/SdlSession.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

namespace engine::device {

SdlSession::~SdlSession() {
  if (TTF_WasInit()) TTF_Quit();
  SDL_Quit();
}

}  // namespace engine::device
