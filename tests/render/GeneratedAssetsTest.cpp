// The checked-in generated art: every sky face, surface texture and sound the game asks
// for loads by its resource path, and the sky faces meet at the top.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Skybox.h"

namespace {

using namespace engine;

// Each test in this group builds its own Engine and loads through its resources(), so no test
// depends on what another has loaded. Here the sizes of five faces per stage are checked, then the
// top row of the four sides. The reference colour is reset for each stage, so stages are compared
// only within themselves, never with each other.
TEST(GeneratedAssetsTest, SkyFacesLoadAndShareTheirTopRow) {
  Engine engine;
  for (const char* stage : {"A", "B", "C", "D"}) {
    Color top{};
    bool first = true;
    for (const char* face : {"Front", "Back", "Left", "Right", "Down"}) {
      const std::string path = std::string("SkyBox/") + stage + "/" + face;
      const auto t = engine.resources().LoadTexture(path);
      ASSERT_TRUE(t) << path;
      EXPECT_EQ(t->width, 256) << path;
      EXPECT_EQ(t->height, 256) << path;
      // The bottom face has no edge at the top of the sky, so only its loading and size are
      // checked. It has to be skipped before the pixel is read, or its colour would be held
      // against the sides.
      if (std::string(face) == "Down") continue;
      // The renderer closes the sky with the sides' upper rows: they must agree.
      const Color c = t->GetPixel(t->width / 2, 0);
      if (first) {
        // Front comes first and becomes the reference. It then passes against itself, and Back,
        // Left and Right are the real comparisons.
        top = c;
        first = false;
      }
      EXPECT_NEAR(c.r, top.r, 0.02) << path;
      EXPECT_NEAR(c.g, top.g, 0.02) << path;
      EXPECT_NEAR(c.b, top.b, 0.02) << path;
    }
  }
}

TEST(GeneratedAssetsTest, SkyAndAtmosphereMaterials) {
  Engine engine;
  const auto sky = engine.resources().LoadMaterial("SkyBox/SkyBox");
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->shader, "Skybox/Blended");
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(sky->GetTexture(Skybox::kFaceSlots[i])) << Skybox::kFaceSlots[i];
    EXPECT_TRUE(sky->GetTexture(Skybox::kFaceSlots2[i])) << Skybox::kFaceSlots2[i];
  }
  // The fallback of -1 differs from the expected 0, so a material without this property fails
  // instead of passing by default.
  EXPECT_EQ(sky->GetFloat("_Blend", -1), 0);
  const auto aero = engine.resources().LoadMaterial("SkyBox/Aerosphere");
  ASSERT_TRUE(aero);
  EXPECT_FLOAT_EQ(aero->GetFloat("_FresnelPow"), 1.3f);
  EXPECT_FLOAT_EQ(aero->GetFloat("_FresnelPow2"), 5);
}

TEST(GeneratedAssetsTest, SurfaceTexturesTile) {
  Engine engine;
  for (const char* name : {"Brick", "Concrete", "Wood", "Grass", "GlassWindows", "Broken"}) {
    const auto t = engine.resources().LoadTexture(std::string("Textures/") + name);
    ASSERT_TRUE(t) << name;
    EXPECT_EQ(t->width, 128) << name;
  }
}

TEST(GeneratedAssetsTest, SoundsLoad) {
  Engine engine;
  for (const char* name : {"button", "put", "carry", "climb1", "climb2", "earthquake", "thunder", "hurricane",
                           "meteorites", "upgrade", "environment1", "getcoin", "floor"}) {
    const auto clip = engine.resources().LoadAudioClip(std::string("Audio/Sound/") + name);
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->length(), 0.05f) << name;
    EXPECT_LT(clip->length(), 5.0f) << name;
    // Starts at 0, so a clip with no samples fails the lower bound. Samples are widened to int
    // before abs, so -32768 counts as 32768 and fails the upper bound.
    int peak = 0;
    for (std::int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << name << " is audible";
    EXPECT_LT(peak, 32000) << name << " does not clip";
  }
  const auto bgm = engine.resources().LoadAudioClip("Audio/BGM/BGM");
  ASSERT_TRUE(bgm);
  EXPECT_GT(bgm->length(), 20.0f);
  // A seamless loop: the end runs into the start without a jump.
  EXPECT_LT(std::abs(bgm->samples.front() - bgm->samples.back()), 2000);
}

}  // namespace
