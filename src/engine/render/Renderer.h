// The seam for drawing: called once per frame after the late updates. The null renderer
// draws nothing; the window's OpenGL renderer implements it.
#pragma once

namespace engine {

class Scene;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(Scene& scene) = 0;
  // Whether frames reach a screen or a picture; work that only shows can be left out when not.
  virtual bool DrawsFrames() const { return true; }
};

class NullRenderer final : public Renderer {
 public:
  void Render(Scene&) override {}
  bool DrawsFrames() const override { return false; }
};

}  // namespace engine
