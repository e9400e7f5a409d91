// The start-up scene and the hooks the executable calls: registering "StartScene" and the
// start-up component kinds, and choosing how a run begins (--hot-update).
#pragma once

#include <optional>
#include <string_view>

namespace engine {
class Engine;
}

namespace game::hotfix {

inline constexpr const char* kStartSceneName = "StartScene";

// Registers "StartScene" (the template "Scenes/StartScene" with the controller object
// "HotFix") and the component kinds HotfixCreateMono, HotFixButton and HotFixLabel.
void RegisterStartScene(engine::Engine& engine);

// How a run begins. Off: straight to "MainScene" (headless default). Player: the start-up
// scene waits for its buttons (windowed). Start / Skip: the start-up scene presses the
// start (then download) or skip button by itself.
enum class HotUpdateMode { Off, Player, Start, Skip };
// "start" or "skip", the values of --hot-update.
std::optional<HotUpdateMode> ParseHotUpdateMode(std::string_view text);
// Loads the first scene for the mode; RegisterStartScene must have run.
void BeginStartUp(engine::Engine& engine, HotUpdateMode mode);

// Drops the hot-update manager, the main-scene loader and the table reader (tests, or a
// new game in the same process).
void ResetResourceSingletons();

}  // namespace game::hotfix
