// Every panel rendered through the window's UI path at the smallest window, in Chinese and
// in English, checked by pixel statistics: the panel covers part of the frame and carries
// content (not one flat plate), and its English picture is not its Chinese one. Whether
// each text fits its box is checked on the panels in play (tests/panels/LanguageTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/resources/Png.h"
#include "support/TempDir.h"
#include "WindowDriver.h"

#ifdef SKYPERCH_UIPREVIEW_BIN

namespace {

struct Coverage {
  double changed = 0;  // share of pixels unlike the empty background
  double spread = 0;   // luminance standard deviation over the changed pixels
};

Coverage Measure(const engine::Texture& t) {
  const engine::Color bg = t.GetPixel(t.width - 2, t.height - 2);
  long changed = 0;
  double sum = 0, sum2 = 0;
  for (int y = 0; y < t.height; y += 2) {
    for (int x = 0; x < t.width; x += 2) {
      const engine::Color c = t.GetPixel(x, y);
      if (std::fabs(c.r - bg.r) + std::fabs(c.g - bg.g) + std::fabs(c.b - bg.b) < 0.06f) continue;
      ++changed;
      const double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
      sum += l;
      sum2 += l * l;
    }
  }
  const long total = static_cast<long>((t.width / 2) * (t.height / 2));
  Coverage cv;
  cv.changed = static_cast<double>(changed) / static_cast<double>(total);
  if (changed > 0) cv.spread = std::sqrt(std::max(0.0, sum2 / changed - (sum / changed) * (sum / changed)));
  return cv;
}

class PanelScreenshots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir();
    folder_ = dir_->path();
    const char* display = std::getenv("DISPLAY");
    hasDisplay_ = display && *display;
    if (!hasDisplay_) return;
    // Under ctest the panels.preview fixture has rendered them once for every panel's test.
    if (const char* shared = std::getenv("SKYPERCH_TEST_PANEL_PREVIEW"); shared && *shared) {
      folder_ = shared;
      for (const char* language : {"zh", "en"}) {
        std::ifstream status(folder_ / (std::string(language) + ".status"));
        int code = -1;
        if (!(status >> code)) {
          failure_ += std::string(language) + ": the shared preview did not run (" + folder_.string() + ")\n";
        } else if (code != 0) {
          Failed(language, code > 128 ? "the preview crashed" : "the preview exited with " + std::to_string(code));
        }
      }
      return;
    }
    // Held open so the X server does not reset between the test's connections.
    const testing_support::XDisplayHold hold;
    for (const char* language : {"zh", "en"}) {
      // The smallest window the game allows.
      const auto log = folder_ / (std::string(language) + ".log");
      const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SKYPERCH_UIPREVIEW_BIN) + " " +
                              (folder_ / language).string() + " " + language + " 270x400 >" + log.string() + " 2>&1";
      const int status = std::system(cmd.c_str());
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
      Failed(language, WIFEXITED(status) ? "the preview exited with " + std::to_string(WEXITSTATUS(status))
                                         : std::string("the preview crashed"));
    }
  }
  // Notes a language's failed preview with the preview's output.
  static void Failed(const std::string& language, const std::string& how) {
    failure_ += language + ": " + how;
    std::ifstream in(folder_ / (language + ".log"));
    failure_ += "; its output:\n" + std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static inline testing_support::TempDir* dir_ = nullptr;
  static inline std::filesystem::path folder_;  // where the pictures are
  static inline bool hasDisplay_ = false;
  static inline std::string failure_;  // empty when the preview ran and exited 0
};

class EachPanel : public PanelScreenshots, public ::testing::WithParamInterface<const char*> {};

TEST_P(EachPanel, CoversPartOfTheScreenWithContentInBothLanguages) {
  if (!hasDisplay_) GTEST_SKIP() << "no display: DISPLAY is not set";
  // With a display there, a preview that fails or crashes fails every panel.
  ASSERT_TRUE(failure_.empty()) << failure_;
  std::shared_ptr<engine::Texture> pictures[2];
  for (int i = 0; i < 2; ++i) {
    const char* language = i == 0 ? "zh" : "en";
    pictures[i] = engine::png::ReadFile(folder_ / language / (std::string(GetParam()) + ".png"));
    ASSERT_NE(pictures[i], nullptr) << GetParam() << " " << language;
    const Coverage c = Measure(*pictures[i]);
    EXPECT_GT(c.changed, 0.03) << language << ": the panel draws almost nothing";
    EXPECT_GT(c.spread, 0.05) << language << ": the panel is one flat plate: no text or icons";
  }
  ASSERT_EQ(pictures[0]->width, 270);
  ASSERT_EQ(pictures[0]->height, 400);
  ASSERT_EQ(pictures[1]->width, pictures[0]->width);
  long differ = 0;
  for (int y = 0; y < pictures[0]->height; ++y) {
    for (int x = 0; x < pictures[0]->width; ++x) {
      const engine::Color a = pictures[0]->GetPixel(x, y), b = pictures[1]->GetPixel(x, y);
      if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.2f) ++differ;
    }
  }
  EXPECT_GT(differ, 20) << "the English picture shows the Chinese texts";
}

INSTANTIATE_TEST_SUITE_P(Panels, EachPanel,
                         ::testing::Values("PanelLoading", "PanelMain", "PanelShop", "PanelMessage", "PanelRanking",
                                           "PanelGameSetting", "PanelFeedback", "PanelAD", "PanelBrokenTips",
                                           "PanelGuidance", "PanelTips", "PanelVideo", "PanelQuit",
                                           "PanelAway"));

}  // namespace

#endif
