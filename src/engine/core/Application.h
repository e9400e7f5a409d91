// What the game asks of its host application: folders, platform name, screen size,
// frame-rate and sleep settings, and quitting.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

struct Screen {
  int width = 1080;
  int height = 2248;
  float dpi = 320;
};

struct Application {
  std::filesystem::path persistentDataPath;   // writable, survives restarts
  std::filesystem::path streamingAssetsPath;  // read-only, shipped with the game
  std::string platform = "Linux";
  bool headless = true;
  Screen screen;
  int targetFrameRate = 60;
  bool keepScreenOn = false;
  bool quitRequested = false;
  std::string deviceUniqueIdentifier;

  void Quit() { quitRequested = true; }
};

}  // namespace engine
