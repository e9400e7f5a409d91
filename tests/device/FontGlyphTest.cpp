// The game's font answers which characters it can draw, so a name it cannot show is
// refused with a word instead of drawn with a gap.
#include <gtest/gtest.h>

#ifdef SKYPERCH_HAVE_WINDOW

#include "engine/device/FontCache.h"

namespace {

TEST(FontGlyphs, TheCjkFontShowsChineseAndLetterButNoEmoji) {
  engine::device::FontCache font;
  if (!font.Open("")) GTEST_SKIP() << "no CJK font installed";
  const std::pair<const char*, bool> cases[] = {{"砖", true}, {"a", true}, {"é", true}, {"😀", false}, {"\n", true}};
  for (const auto& [cp, shown] : cases) EXPECT_EQ(font.HasGlyph(cp), shown) << cp;
}

}  // namespace

#endif
