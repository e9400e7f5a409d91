// A UI text: UTF-8 text drawn in the widget's rectangle with a font size in canvas units,
// a colour, one of nine alignments and optional word wrapping (CJK text wraps between any
// two characters). The shared CJK font draws it; TextLayout decides the lines. A text may
// carry a key into the game's text table: the engine's text resolver gives it the text of
// the player's language when it is instantiated.
#pragma once

#include <string>
#include <string_view>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

// "UpperLeft", "MiddleCenter", ...; unknown names give MiddleCenter.
TextAnchor TextAnchorFromName(std::string_view name);

class Text final : public ComponentOf<Text> {
 public:
  Text() = default;

  std::string text;
  std::string key;  // empty: the text is the game's to set
  int fontSize = 28;
  Color color{0.12f, 0.12f, 0.14f, 1};
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;  // false: lines run past the rectangle
  float lineSpacing = 1;
  bool raycastTarget = false;

  void CopySettingsFrom(const Text& o) {
    text = o.text;
    key = o.key;
    fontSize = o.fontSize;
    color = o.color;
    alignment = o.alignment;
    wrap = o.wrap;
    lineSpacing = o.lineSpacing;
    raycastTarget = o.raycastTarget;
  }
};

}  // namespace engine
