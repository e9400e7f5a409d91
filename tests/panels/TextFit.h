// Whether every text of a widget tree fits its rectangle: its lines no wider and no
// taller than the box, no word of Latin letters split across lines, and, drawn at the
// pixel size of the smallest window, still no wider than the box. Widths come from the
// game's CJK font when the build has the window devices, else from the estimate.
#pragma once

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#ifdef SKYPERCH_HAVE_WINDOW
#include "engine/device/FontCache.h"
#endif

namespace paneltest {

// The smallest window the game lets a player make.
constexpr int kSmallestWidth = 270;
constexpr int kSmallestHeight = 400;

struct Overflow {
  std::string path;
  std::string text;
  std::string why;
};

inline std::string PathOf(const engine::GameObject& g, const engine::GameObject& root) {
  std::string path = g.name();
  for (const engine::Transform* t = g.transform().parent(); t && &t->gameObject() != &root; t = t->parent()) {
    path = t->gameObject().name() + "/" + path;
  }
  return path;
}

// The real font when there is one, else the estimate; real says which.
inline std::unique_ptr<engine::TextMeasurer> MakeMeasurer(bool* real = nullptr) {
#ifdef SKYPERCH_HAVE_WINDOW
  auto font = std::make_unique<engine::device::FontCache>();
  if (font->Open("")) {
    if (real) *real = true;
    return font;
  }
#endif
  if (real) *real = false;
  return std::make_unique<engine::EstimateMeasurer>();
}

inline bool IsWideCp(std::string_view cp) { return cp.size() >= 3; }

// One text against its box; the problems found, empty when it fits.
inline std::vector<std::string> CheckText(const engine::Text& t, float boxW, float boxH, engine::TextMeasurer& m,
                                          float pixelsPerUnit) {
  std::vector<std::string> why;
  if (t.text.empty()) return why;
  const auto size = static_cast<float>(t.fontSize);
  const engine::TextLayoutResult layout =
      engine::LayoutText(t.text, size, boxW, boxH, t.alignment, t.wrap, t.lineSpacing, m);
  constexpr float kSlack = 0.5f;
  if (layout.height > boxH + kSlack) {
    why.push_back(std::to_string(layout.lines.size()) + " lines, " + std::to_string(layout.height) + " tall in " +
                  std::to_string(boxH));
  }
  const int pixel = std::max(4, static_cast<int>(std::lround(size * pixelsPerUnit)));
  const float onePixel = 1.0f / pixelsPerUnit;
  // Lines are consecutive pieces of the text: a break after a Latin letter or digit and
  // before another cuts a word.
  std::size_t at = 0;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const engine::TextLine& line = layout.lines[i];
    if (line.width > boxW + kSlack) {
      why.push_back("\"" + line.text + "\" is " + std::to_string(line.width) + " wide in " + std::to_string(boxW));
    }
    const float drawn = m.Width(line.text, static_cast<float>(pixel)) * size / static_cast<float>(pixel);
    if (drawn > boxW + onePixel) {
      why.push_back("\"" + line.text + "\" is " + std::to_string(drawn) + " wide at " + std::to_string(pixel) +
                    " px in " + std::to_string(boxW));
    }
    const std::size_t found = t.text.find(line.text, at);
    if (found == std::string::npos) continue;
    at = found + line.text.size();
    if (i + 1 < layout.lines.size() && at < t.text.size() && !line.text.empty()) {
      const char next = t.text[at];
      const auto cps = engine::SplitCodePoints(line.text);
      const std::string_view last = cps.back();
      const bool cut = next != ' ' && next != '\n' && static_cast<unsigned char>(next) < 0x80 &&
                       std::isalnum(static_cast<unsigned char>(next)) && !IsWideCp(last) &&
                       std::isalnum(static_cast<unsigned char>(last[0]));
      if (cut) why.push_back("the word at \"" + line.text + "|" + t.text.substr(at, 8) + "\" is cut");
    }
  }
  return why;
}

// Every text under root, shown or hidden.
inline std::vector<Overflow> CheckTexts(engine::GameObject& root, engine::TextMeasurer& m, float pixelsPerUnit) {
  std::vector<Overflow> out;
  std::vector<engine::Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    engine::Transform* tr = stack.back();
    stack.pop_back();
    engine::GameObject& g = tr->gameObject();
    const engine::Text* t = g.GetComponent<engine::Text>();
    const engine::RectTransform* rt = g.GetComponent<engine::RectTransform>();
    if (t && rt) {
      const engine::UiRect r = rt->rect();
      for (std::string& why : CheckText(*t, r.width, r.height, m, pixelsPerUnit)) {
        out.push_back({PathOf(g, root), t->text, std::move(why)});
      }
    }
    for (engine::Transform* c : tr->children()) stack.push_back(c);
  }
  return out;
}

inline std::string Describe(const std::vector<Overflow>& found) {
  std::string s;
  for (const Overflow& o : found) s += "  " + o.path + " [" + o.text + "]: " + o.why + "\n";
  return s;
}

}  // namespace paneltest
