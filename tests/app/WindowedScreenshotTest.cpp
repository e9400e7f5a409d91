// A windowed run written to a PNG: checked by pixel statistics in fixed regions, and against
// a headless run of the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/Png.h"
#include "engine/store/KeyValueStore.h"
#include "support/TempDir.h"
#include "WindowDriver.h"

namespace {

// Runs the game with its output kept in log; the exit code, or -1 when it did not exit
// (a crash, a signal).
int RunQuiet(const std::string& args, const std::filesystem::path& log) {
  // The GL drivers keep caches for the life of the process; the leak checker is not for them.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(SKYPERCH_BIN) + " " + args + " >" +
                          log.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tail(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, tail;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
  return tail;
}

struct Stats {
  double r = 0, g = 0, b = 0, luminanceSpread = 0;
};

// Mean colour and luminance standard deviation of a region given in fractions of the picture.
Stats Region(const engine::Texture& t, double x0, double y0, double x1, double y1) {
  Stats s;
  double sumL = 0, sumL2 = 0;
  int n = 0;
  for (int y = static_cast<int>(y0 * t.height); y < static_cast<int>(y1 * t.height); ++y) {
    for (int x = static_cast<int>(x0 * t.width); x < static_cast<int>(x1 * t.width); ++x) {
      const engine::Color c = t.GetPixel(x, y);
      s.r += c.r;
      s.g += c.g;
      s.b += c.b;
      const double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
      sumL += l;
      sumL2 += l * l;
      ++n;
    }
  }
  s.r /= n;
  s.g /= n;
  s.b /= n;
  s.luminanceSpread = std::sqrt(std::max(0.0, sumL2 / n - (sumL / n) * (sumL / n)));
  return s;
}

TEST(WindowedScreenshot, ShowsTheTowerBesideTheGroundAndMatchesAHeadlessRun) {
  testing_support::TempDir dir;
  const auto shot = dir.path() / "shot.png";
  const std::string common = " --seed 5 --set CurLevel=12 --set PersonA=5 --config " +
                             (dir.path() / "config.json").string();
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display: DISPLAY is not set";
  // Held open so the X server does not reset between the test's connections.
  const testing_support::XDisplayHold hold;
  const auto log = dir.path() / "window.log";
  const int code = RunQuiet("--data-dir " + (dir.path() / "window").string() + common + " --screenshot " +
                            shot.string() + " --after 20", log);
  // With a display there, a run that fails or crashes is a failure of the game.
  ASSERT_EQ(code, 0) << "the windowed run failed (-1: it crashed); its last lines:\n" << Tail(log);
  const auto picture = engine::png::ReadFile(shot);
  ASSERT_NE(picture, nullptr);
  EXPECT_GT(picture->width, 300);
  EXPECT_GT(picture->height, picture->width);  // portrait

  const Stats whole = Region(*picture, 0, 0, 1, 1);
  EXPECT_GT(whole.luminanceSpread, 0.05) << "the frame is one flat colour";
  // Rows run from the top. The tower stands on the right; the builder's yard and the grass
  // lie at the lower left.
  const Stats tower = Region(*picture, 0.88, 0.15, 1.0, 0.6);
  const Stats ground = Region(*picture, 0.0, 0.85, 0.5, 1.0);
  EXPECT_GT(ground.g, ground.b + 0.1) << "the ground should read green";
  EXPECT_GT(tower.b, ground.b + 0.1) << "the tower's glass should stand out from the grass";
  // The HUD's money counter at the top left: a dark plate with light figures on it.
  const Stats hud = Region(*picture, 0.04, 0.02, 0.38, 0.06);
  const double hudLum = 0.299 * hud.r + 0.587 * hud.g + 0.114 * hud.b;
  const double groundLum = 0.299 * ground.r + 0.587 * ground.g + 0.114 * ground.b;
  EXPECT_LT(hudLum, groundLum) << "the HUD plate should be darker than the world behind it";
  EXPECT_GT(hud.luminanceSpread, 0.08) << "the HUD plate should carry its figures";

  // The same seed, settings and game time headless reach the same stored state.
  ASSERT_EQ(RunQuiet("--headless --seconds 20 --data-dir " + (dir.path() / "headless").string() + common,
                     dir.path() / "headless.log"),
            0)
      << Tail(dir.path() / "headless.log");
  engine::KeyValueStore windowed(dir.path() / "window" / "prefs.sqlite");
  engine::KeyValueStore headless(dir.path() / "headless" / "prefs.sqlite");
  for (const char* key : {"CurLevel", "MyMoney", "MyParameter1"}) {
    EXPECT_EQ(windowed.GetInt(key), headless.GetInt(key)) << key;
  }
}

}  // namespace
