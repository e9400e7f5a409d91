// What the game asks of its host application: folders, platform name, screen size,
// frame-rate and sleep settings, and quitting.
#pragma once

#include <filesystem>
#include <string>

#include "engine/math/Vector.h"

namespace engine {

// 0 x 0 until a window or the game gives it a size.
struct Screen {
  int width = 0;
  int height = 0;
  float dpi = 320;
};

struct Application {
  std::filesystem::path persistentDataPath;   // writable, survives restarts
  std::filesystem::path streamingAssetsPath;  // read-only, shipped with the game
  std::string platform = "Linux";
  bool headless = true;
  Screen screen;
  // The screen size the game's layouts are authored for; 0 x 0 when the game gave none.
  Vector2 referenceResolution{0, 0};
  int targetFrameRate = 60;
  bool keepScreenOn = false;
  // The window covers its display (a desktop window only; headless it changes nothing).
  bool fullscreen = false;
  bool quitRequested = false;
  std::string deviceUniqueIdentifier;

  void Quit() { quitRequested = true; }
};

}  // namespace engine
