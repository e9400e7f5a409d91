// A renderer that puts nothing anywhere but counts as drawing: for tests of the work that
// only runs while frames are drawn (decoration motion, attention animations).
#pragma once

#include "engine/render/Renderer.h"

namespace testing_support {

class DrawnFrames final : public engine::Renderer {
 public:
  void Render(engine::Scene&) override { ++frames; }
  int frames = 0;
};

}  // namespace testing_support
