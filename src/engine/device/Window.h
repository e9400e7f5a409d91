// The windowed run's entry point: opens the SDL2 window with an OpenGL 3.3 core context
// and installs the GL renderer, the SDL input source and the SDL audio device into the
// engine. Without a display it returns nothing (the reason goes to the log at info level),
// and the caller says so in its one line pointing to --headless; other failures (no
// OpenGL 3.3) are logged as errors. With offscreen set it renders without a display (SDL's offscreen
// driver over EGL), for screenshots on build machines. A window on a display opens at the
// largest portrait size that fits the display's usable area, centred, or where the player
// left it when that still fits.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {
class Engine;
class Scene;
}

namespace engine::device {

// A window's place and size in screen coordinates (its client area), or a display's area.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// What the window manager draws around the client area.
struct FrameInsets {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The largest window of the aspect width:height whose frame fits the area, centred in it.
WindowRect FitPortrait(const WindowRect& area, int width, int height, const FrameInsets& frame = {});
// Whether the window (with its frame) lies wholly inside one of the areas.
bool FitsOnADisplay(const WindowRect& window, const std::vector<WindowRect>& areas, const FrameInsets& frame = {});

class GlRenderer;

struct WindowOptions {
  std::string title = "Skyperch";
  int width = 540;  // logical size (and aspect); the drawable may be larger on high-DPI screens
  int height = 1124;
  // Fit the window to the display (else it opens at width x height, as screenshots want).
  bool fitDisplay = true;
  // Where the last run left the window; used when it still fits a display.
  std::optional<WindowRect> restore;
  bool resizable = true;
  bool vsync = true;
  bool offscreen = false;  // no display needed; the window is never shown
  bool audio = true;
  std::string fontPath;  // empty: the CJK font fontconfig finds
};

struct FrameStats {
  double medianFrameMs = 0;   // frame to frame, over the last frames
  double medianRenderMs = 0;  // drawing and the buffer swap
  int frames = 0;
  int drawCalls = 0;  // of the last frame, 3D and UI
  int instances = 0;  // boxes and quads drawn in the last frame
  int culled = 0;
};

// Handles to what OpenWindow installed; the engine owns them and they live as long as it
// keeps them.
struct WindowDevices {
  GlRenderer* renderer = nullptr;
  SDL_Window* window = nullptr;
  bool audio = false;  // false: running silent

  // The window's place and size now, to be restored by the next run.
  std::optional<WindowRect> Placement() const;
  // Draws the scene once more and writes the frame as a PNG (RGB, opaque).
  bool SaveScreenshot(Scene& scene, const std::filesystem::path& file) const;
  FrameStats Stats() const;
  // The display went away under the game (X connection broken, window destroyed): the run
  // should end as a quit, keeping what it saves then.
  bool DisplayLost() const;
};

std::optional<WindowDevices> OpenWindow(Engine& engine, const WindowOptions& options);

}  // namespace engine::device
