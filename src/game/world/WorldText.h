// A text shown in the world (the board's figures, floor labels, a worker's order label).
// It only holds the text and its look; the renderer draws it.
#pragma once

#include <string>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace game {

class WorldText final : public engine::ComponentOf<WorldText> {
 public:
  WorldText() = default;

  std::string text;
  engine::Color color = engine::Color::White();
  float size = 1.0f;

  void CopySettingsFrom(const WorldText& o) {
    text = o.text;
    color = o.color;
    size = o.size;
  }
};

// Sets the text of the WorldText on obj, if it has one.
void SetWorldText(engine::GameObject* obj, const std::string& text);

}  // namespace game
