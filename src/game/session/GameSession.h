// One running game: the engine context, the store of the game's services and the main
// scene, set up in order and torn down in reverse. The executable and the integration tests use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "game/core/GameSeams.h"
#include "game/core/Services.h"
#include "game/core/Texts.h"
#include "game/platform/PlatformConfig.h"
#include "game/resources/hotfix/StartScene.h"

namespace game {

class MainMono;
class GameHandlers;

// A stored value written at start-up: an integer, or a text.
struct StoredSetting {
  std::string key;
  bool isText = false;
  int number = 0;
  std::string text;
};

struct GameOptions {
  std::vector<StoredSetting> settings;  // written right after the first-launch defaults
  bool debugKeys = false;
  // The request runner and the gateway login at start-up (off in most tests).
  bool online = false;
  // The desktop stand-in for the host: advertisements, toasts, login answers.
  bool platformHost = false;
  PlatformConfig platform;
  // The language: forced (--lang), else the stored choice, else the desktop's (the
  // executable passes the locale's; tests keep Chinese).
  std::optional<Language> language;
  Language localeLanguage = Language::Chinese;
};

class GameSession {
 public:
  GameSession(engine::EngineOptions engineOptions, GameOptions options = {});
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  engine::Engine& engine() { return *engine_; }
  // The frame driver, once the main scene is loaded.
  MainMono* mono() const;

  // Loads the main scene; its start-up runs in the next frame.
  void LoadMainScene();
  // Begins as a run would: the start-up scene (hot update) or straight to the main scene.
  void BeginStartUp(hotfix::HotUpdateMode mode);
  void RunFrames(int frames, double frameSeconds = 1.0 / 60.0);
  void RunSeconds(double gameSeconds, double frameSeconds = 1.0 / 60.0);

  // Registers the game's component kinds with the template registry (idempotent).
  static void RegisterGameComponents();

 private:
  // Loads the text table, picks the language and lets templates resolve their keyed texts.
  void InstallTexts();

  std::unique_ptr<engine::Engine> engine_;
  // This session's wiring, installed over the program's seams until the session ends.
  std::optional<ScopedSeams> seams_;
  // The managers and the other process-wide services live here while the session runs.
  ServiceStore services_;
  GameOptions options_;
  // The game's handlers; the hub reaches them once the start-up has run.
  std::unique_ptr<GameHandlers> handlers_;
  bool platformInstalled_ = false;
};

// Takes every game service down and puts the tuning values back; the engine and the seams
// are untouched.
void ResetGameSingletons();

}  // namespace game
