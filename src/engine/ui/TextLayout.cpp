/*
 * Splits UTF-8 text into characters, gathers them into lines that fit a box and places the lines
 * by alignment. LayoutText does this in two passes: it first collects the line strings, because
 * the total height must be known before the first line can be placed, then measures and positions
 * them. Widths come from the measurer passed in, while FirstMissingGlyph asks the separately kept
 * g_drawingFont. SplitCodePoints underlies all of it, so a line never breaks inside a valid
 * multi-byte sequence.
 */
#include "engine/ui/TextLayout.h"

namespace engine {
namespace {

bool IsWide(std::string_view cp) {
  // Three- and four-byte sequences: CJK, kana, full-width forms and the like.
  return cp.size() >= 3;
}

bool IsSpace(std::string_view cp) { return cp == " " || cp == "\t"; }

}  // namespace

std::vector<std::string_view> SplitCodePoints(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE4 starts with the bits 1110, so it announces 3 bytes. A
    // stray continuation byte matches no pattern and counts as one character.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the string is taken one byte at a time, which keeps the
    // reads below in range.
    if (i + n > s.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        n = 1;
        break;
      }
    }
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

float EstimateMeasurer::Width(std::string_view utf8, float size) {
  float w = 0;
  for (std::string_view cp : SplitCodePoints(utf8)) w += IsWide(cp) ? size : size * 0.5f;
  return w;
}

TextLayoutResult LayoutText(std::string_view text, float size, float boxWidth, float boxHeight, TextAnchor alignment,
                            bool wrap, float lineSpacing, TextMeasurer& measurer) {
  TextLayoutResult result;
  result.lineHeight = measurer.LineHeight(size) * lineSpacing;
  std::vector<std::string> lines;

  // Hard breaks first, then wrapping inside each paragraph: at the last space when one
  // fits, else between any two characters (how CJK text breaks).
  std::size_t start = 0;
  // The test includes the end itself, so an empty text gives one empty line and a trailing newline
  // adds an empty last line.
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);  // texts written on Windows
    if (!wrap || boxWidth <= 0) {
      lines.emplace_back(para);
    } else {
      std::string line;
      std::size_t lastSpace = std::string::npos;  // byte index in line after a space
      for (std::string_view cp : SplitCodePoints(para)) {
        std::string candidate = line + std::string(cp);
        // A character wider than the whole box still gets a line of its own, because an empty line
        // accepts anything.
        if (!line.empty() && measurer.Width(candidate, size) > boxWidth) {
          if (IsSpace(cp)) {  // a space at the break is dropped
            lines.push_back(line);
            line.clear();
            lastSpace = std::string::npos;
            continue;
          }
          if (lastSpace != std::string::npos && !IsWide(cp)) {
            // lastSpace is one past the space, so the space goes with neither half. With a box of
            // 20 and characters 5 wide, "ab cd" overflows at "d" with lastSpace 3: "ab" is pushed
            // and "cd" goes on.
            lines.push_back(line.substr(0, lastSpace - 1));
            line = line.substr(lastSpace) + std::string(cp);
          } else {
            lines.push_back(line);
            line = std::string(cp);
          }
          lastSpace = std::string::npos;
          continue;
        }
        line = std::move(candidate);
        if (IsSpace(cp)) lastSpace = line.size();
      }
      lines.push_back(line);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }

  const int a = static_cast<int>(alignment);
  // Relies on the order of TextAnchor, three columns to a row: LowerCenter is 7, so column 1 and
  // row 2.
  const int column = a % 3, row = a / 3;
  result.height = result.lineHeight * static_cast<float>(lines.size());
  // Text taller than the box gets a negative top here: 60 in a box of 40 starts at -10 in the
  // middle row and -20 in the lower one.
  const float top = row == 0 ? 0 : row == 1 ? (boxHeight - result.height) * 0.5f : boxHeight - result.height;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TextLine l;
    l.width = measurer.Width(lines[i], size);
    l.x = column == 0 ? 0 : column == 1 ? (boxWidth - l.width) * 0.5f : boxWidth - l.width;
    l.y = top + result.lineHeight * static_cast<float>(i);
    l.text = std::move(lines[i]);
    result.lines.push_back(std::move(l));
  }
  return result;
}

namespace {
TextMeasurer* g_drawingFont = nullptr;
}

void SetDrawingFont(TextMeasurer* font) { g_drawingFont = font; }
TextMeasurer* DrawingFont() { return g_drawingFont; }

std::string FirstMissingGlyph(std::string_view utf8) {
  if (!g_drawingFont) return {};
  for (std::string_view cp : SplitCodePoints(utf8)) {
    if (!g_drawingFont->HasGlyph(cp)) return std::string(cp);
  }
  return {};
}

}  // namespace engine
