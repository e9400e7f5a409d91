// Where the window opens: the largest portrait size of the game's aspect that fits a
// display's usable area, centred; and whether a kept place still fits the displays.
#include <gtest/gtest.h>

#ifdef SKYPERCH_HAVE_WINDOW

#include "engine/device/Window.h"

namespace {

using engine::device::FitPortrait;
using engine::device::FitsOnADisplay;
using engine::device::FrameInsets;
using engine::device::WindowRect;

struct FitCase {
  const char* name;
  WindowRect area;
  FrameInsets frame;
  WindowRect expected;
};

class FitPortraitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPortraitTest, LargestCentredWithTheAspect) {
  const FitCase& c = GetParam();
  const WindowRect r = FitPortrait(c.area, 540, 1124, c.frame);
  EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  // The frame lies inside the area and the aspect holds within a pixel.
  EXPECT_TRUE(FitsOnADisplay(r, {c.area}, c.frame));
  EXPECT_NEAR(static_cast<double>(r.width) * 1124 / 540, r.height, 2.1);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FitPortraitTest,
    ::testing::Values(
        // 1024 high: 1024 * 540 / 1124 = 491.9, rounded down.
        FitCase{"Sxga", {0, 0, 1280, 1024}, {}, {394, 0, 491, 1024}},
        // A panel of 40 at the bottom and a title bar of 30 leave 1010 for the client.
        FitCase{"FullHdWithPanelAndTitle", {0, 0, 1920, 1040}, {30, 0, 0, 0}, {717, 30, 485, 1010}},
        // A second display to the right, its usable area offset.
        FitCase{"SecondDisplay", {1920, 100, 1080, 1920}, {}, {1920 + 79, 100, 922, 1920}},
        // A landscape strip narrower than the window at full height: the width decides.
        FitCase{"NarrowAndTall", {0, 0, 400, 2000}, {}, {0, 584, 400, 832}},
        // Large enough to be bigger than the design size.
        FitCase{"Uhd", {0, 0, 3840, 2160}, {}, {1401, 0, 1037, 2160}}),
    [](const ::testing::TestParamInfo<FitCase>& row) { return std::string(row.param.name); });

TEST(WindowPlace, AKeptPlaceFitsOnlyWhollyInsideOneDisplay) {
  const std::vector<WindowRect> displays = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  struct Row {
    WindowRect window;
    FrameInsets frame;
    bool fits;
  } rows[] = {
      {{394, 0, 491, 1024}, {}, true},
      {{370, -50, 540, 1124}, {}, false},  // the old default on a 1024-high screen
      {{1300, 10, 500, 1000}, {}, true},   // on the second display
      {{1000, 10, 500, 800}, {}, false},   // across both
      {{394, 0, 491, 1024}, {30, 0, 0, 0}, false},  // its title bar would be off the top
      {{10, 10, 0, 400}, {}, false},       // no size kept
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FitsOnADisplay(r.window, displays, r.frame), r.fits)
        << r.window.x << "," << r.window.y << " " << r.window.width << "x" << r.window.height;
  }
}

}  // namespace

#endif
