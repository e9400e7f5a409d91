// Breaks a text into lines for a rectangle and places them by alignment. Widths come from
// a measurer: the window's font, or an estimate for headless runs and tests (a CJK
// character is one font size wide, other characters about half). Units are whatever the
// measurer and the box use (pixels when drawing).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width of a run of UTF-8 text at the given size.
  virtual float Width(std::string_view utf8, float size) = 0;
  // Distance between baselines at the given size.
  virtual float LineHeight(float size) { return size * 1.2f; }
  // Whether the font has a glyph for one code point (UTF-8); an estimate shows them all.
  virtual bool HasGlyph(std::string_view) { return true; }
};

// The font the window draws texts with, while there is one (nothing headless).
void SetDrawingFont(TextMeasurer* font);
TextMeasurer* DrawingFont();
// The first code point of a text that the drawing font cannot show, or empty when it
// shows them all (always empty without a font).
std::string FirstMissingGlyph(std::string_view utf8);

class EstimateMeasurer final : public TextMeasurer {
 public:
  float Width(std::string_view utf8, float size) override;
};

struct TextLine {
  std::string text;
  float x = 0;      // left edge, relative to the box's left
  float y = 0;      // top edge, relative to the box's top, growing downwards
  float width = 0;
};

struct TextLayoutResult {
  std::vector<TextLine> lines;
  float lineHeight = 0;
  float height = 0;  // of all lines
};

// Code points of a UTF-8 string as byte ranges (invalid bytes count as one character).
std::vector<std::string_view> SplitCodePoints(std::string_view utf8);

TextLayoutResult LayoutText(std::string_view utf8, float size, float boxWidth, float boxHeight, TextAnchor alignment,
                            bool wrap, float lineSpacing, TextMeasurer& measurer);

}  // namespace engine
