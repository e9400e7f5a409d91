// Line breaking and alignment of UI texts with the headless width estimate (CJK one font
// size wide, other characters half).
#include <gtest/gtest.h>

#include "engine/ui/TextLayout.h"

namespace {

using namespace engine;

// Runs the layout at font size 20 and keeps just the text of each line, so the cases can compare
// plain strings. With the estimate a CJK character is 20 wide and any other 10, so a width of 100
// holds five or ten of them.
std::vector<std::string> Lines(const std::string& text, float width, bool wrap = true) {
  EstimateMeasurer m;
  std::vector<std::string> out;
  for (const TextLine& l : LayoutText(text, 20, width, 200, TextAnchor::UpperLeft, wrap, 1, m).lines) out.push_back(l.text);
  return out;
}

TEST(TextLayoutTest, BreaksLines) {
  struct Case {
    const char* name;
    std::string text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
  };
  // "aaaa bbbb" takes 90 of 100 and the next word would make it 140, so it wraps and the space at
  // the break is dropped. Ten letters fill 100 exactly and still fit. In the mixed case "金币 1"
  // would fit in 60, yet the break goes to the space, keeping "1000W" whole. Empty text still
  // gives one empty line.
  const Case cases[] = {
      {"fits", "hello", 100, true, {"hello"}},
      {"words wrap at spaces", "aaaa bbbb cccc", 100, true, {"aaaa bbbb", "cccc"}},
      {"a long word breaks anywhere", "abcdefghijkl", 100, true, {"abcdefghij", "kl"}},
      {"CJK breaks between characters", "今天天气很好啊", 100, true, {"今天天气很", "好啊"}},
      {"newlines break", "一\n二\n\n三", 100, true, {"一", "二", "", "三"}},
      {"CRLF breaks once", "a\r\nb", 100, true, {"a", "b"}},
      {"no wrap keeps one line", "aaaa bbbb cccc", 50, false, {"aaaa bbbb cccc"}},
      {"mixed breaks at the space", "金币 1000W", 60, true, {"金币", "1000W"}},
      {"empty", "", 100, true, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width, c.wrap), c.lines) << c.name;
}

TEST(TextLayoutTest, AlignsInTheBox) {
  EstimateMeasurer m;
  struct Case {
    TextAnchor anchor;
    float x, y;
  };
  // One line "abcd": 40 wide, 24 high, in a 100 x 60 box.
  const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},      {TextAnchor::MiddleCenter, 30, 18},
                        {TextAnchor::LowerRight, 60, 36},   {TextAnchor::UpperRight, 60, 0},
                        {TextAnchor::LowerLeft, 0, 36},     {TextAnchor::MiddleLeft, 0, 18}};
  // The free space is 100 - 40 = 60 across and 60 - 24 = 36 down. Left, centre and right take 0,
  // 30 and 60 of it, and upper, middle and lower take 0, 18 and 36, so y here grows downwards from
  // the top of the box.
  for (const Case& c : cases) {
    const TextLayoutResult r = LayoutText("abcd", 20, 100, 60, c.anchor, true, 1, m);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_FLOAT_EQ(r.lines[0].x, c.x) << static_cast<int>(c.anchor);
    EXPECT_FLOAT_EQ(r.lines[0].y, c.y) << static_cast<int>(c.anchor);
  }
}

TEST(TextLayoutTest, SplitsUtf8SafelyEvenWhenBroken) {
  EXPECT_EQ(SplitCodePoints("a金b").size(), 3u);
  EXPECT_EQ(SplitCodePoints("\xe9\x87").size(), 2u);  // a cut-off sequence counts byte by byte
  EXPECT_EQ(SplitCodePoints("\xf0\x9f\x98\x80").size(), 1u);
}

}  // namespace
