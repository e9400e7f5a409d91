// The windowed run's entry point: opens the SDL2 window with an OpenGL 3.3 core context
// and installs the GL renderer, the SDL input source and the SDL audio device into the
// engine. Without a display it returns nothing (the reason goes to the log at info level),
// and the caller says so in its one line pointing to --headless; other failures (no
// OpenGL 3.3) are logged as errors. With offscreen set it renders without a display (SDL's offscreen
// driver over EGL), for screenshots on build machines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {
class Engine;
class Scene;
}

namespace engine::device {

class GlRenderer;

struct WindowOptions {
  std::string title = "Skyperch";
  int width = 540;  // logical size; the drawable may be larger on high-DPI screens
  int height = 1124;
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
  bool audio = false;  // false: running silent

  // Draws the scene once more and writes the frame as a PNG (RGB, opaque).
  bool SaveScreenshot(Scene& scene, const std::filesystem::path& file) const;
  FrameStats Stats() const;
};

std::optional<WindowDevices> OpenWindow(Engine& engine, const WindowOptions& options);

}  // namespace engine::device
