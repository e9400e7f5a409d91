// The sky stages and blend by height, and the audio handle's source bookkeeping.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/Skybox.h"
#include "game/core/MainManager.h"
#include "game/presentation/AudioHandle.h"
#include "game/presentation/PictureHandle.h"
#include "game/presentation/SkyHandle.h"
#include "game/presentation/ToolsManager.h"
#include "support/GameFixture.h"

namespace {

// Checks the sky's look at given heights, then which sound each audio source holds, and last the
// saving and reading of screenshots. Each fixture starts a whole game and takes its handle from
// the running managers. Tests then call the handle directly or seed a message, and read the result
// back from material properties, source indices or files.
class SkyTest : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    Seconds(0.3);  // the stage textures are put in 0.2 s after the start
    sky = game::MainManager::Instance().GetSkyHandle();
    ASSERT_NE(sky->m_matSky, nullptr);
  }
  // The fallback of -1 matches no expected blend, so a material without the property fails the
  // test instead of passing as 0.
  float Blend() { return sky->m_matSky->GetFloat("_Blend", -1); }
  game::SkyHandle* sky = nullptr;
};

TEST_F(SkyTest, StartsOnStagesAAndBWithTheAtmosphereAtRest) {
  EXPECT_EQ(sky->m_matSky->GetTexture("_FrontTex")->name, "Front");
  EXPECT_FLOAT_EQ(Blend(), 0);
  EXPECT_FLOAT_EQ(sky->m_matAerosphere->GetFloat("_FresnelPow"), 1.3f);
  EXPECT_FLOAT_EQ(sky->m_matAerosphere->GetFloat("_FresnelPow2"), 5.0f);
}

struct SkyCase {
  float h;
  int pair;
  float blend;
};

// WithParamInterface adds only the parameter, since SkyTest already brings the gtest base class
// that TestWithParam would bring a second time.
class SkyHeights : public SkyTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(SkyHeights, PairAndBlendFollowTheHeight) {
  sky->CheckSky(GetParam().h);
  EXPECT_EQ(sky->step(), GetParam().pair);
  EXPECT_NEAR(Blend(), GetParam().blend, 1e-3);
}

// The blend starts over with each pair: at 3000 pair 1 is 0.5681 of the way through, and at 4300
// pair 2 begins at 0.
INSTANTIATE_TEST_SUITE_P(Heights, SkyHeights,
                         ::testing::Values(SkyCase{100, 1, 0}, SkyCase{3000, 1, 0.5681f}, SkyCase{4300, 2, 0},
                                           SkyCase{10000, 3, 1}));

// Above 5000 both values grow in proportion to the height: at 7692 the factor is 7692 / 5000 =
// 1.5384, giving 1.3 * 1.5384 = 2.0 and 5 * 1.5384 = 7.692.
TEST_F(SkyTest, TheAtmosphereRisesOnlyFromFiveThousand) {
  sky->CheckSky(4999);
  EXPECT_FLOAT_EQ(sky->m_matAerosphere->GetFloat("_FresnelPow"), 1.3f);
  sky->CheckSky(7692);
  EXPECT_NEAR(sky->m_matAerosphere->GetFloat("_FresnelPow"), 2.0f, 1e-3);
  EXPECT_NEAR(sky->m_matAerosphere->GetFloat("_FresnelPow2"), 7.692f, 1e-3);
}

// InStairs is sent twice on purpose: repeats are not counted, so a single OutStairs still ends the
// watching.
TEST_F(SkyTest, TheSkyWatchesOnlyBetweenInStairsAndOutStairs) {
  game::MainManager& hub = game::MainManager::Instance();
  hub.SeedMessage(game::MessageType::InStairs);
  hub.SeedMessage(game::MessageType::InStairs);
  EXPECT_TRUE(sky->HasUpdate);
  hub.SeedMessage(game::MessageType::OutStairs);
  EXPECT_FALSE(sky->HasUpdate);
}

class AudioTest : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    audio = game::ToolsManager::Instance().GetAudioHandle();
  }
  game::AudioHandle* audio = nullptr;
};

TEST_F(AudioTest, TheBackgroundTrackStartsWithTheGame) {
  ASSERT_NE(audio->background(), nullptr);
  EXPECT_TRUE(audio->background()->isPlaying());
  EXPECT_EQ(audio->CurBgIndex, 0);
}

// The half second moves the play position on, so a restart by the second press would show as a
// different time.
TEST_F(AudioTest, TheClimbLoopIsNotRestartedByASecondPress) {
  audio->PlayIndex(3, true);
  Seconds(0.5);
  const float t = audio->loopSource()->time();
  audio->PlayIndex(3, true);
  EXPECT_FLOAT_EQ(audio->loopSource()->time(), t);
  audio->StopIndex(3);
  EXPECT_FALSE(audio->loopSource()->isPlaying());
  EXPECT_EQ(audio->CurIndexLoop, -1);
}

TEST_F(AudioTest, WithSoundOffNothingPlays) {
  // The setting changes after the game has started, so it must take effect on the next PlayIndex.
  engine().store().SetInt("Voice", 0);
  audio->PlayIndex(3, true);
  audio->PlayIndex(0);
  EXPECT_FALSE(audio->loopSource()->isPlaying());
  for (std::size_t i = 0; i < audio->m_listCurIndex.size(); ++i) EXPECT_FALSE(audio->oneShot(i)->isPlaying());
}

TEST_F(AudioTest, WhenEveryOneShotSourceIsBusyTheEffectIsDropped) {
  const std::size_t n = audio->m_listCurIndex.size();
  ASSERT_EQ(n, 8u);
  // No frame runs between these calls, so no rumble can end and free its source before effect 0 is
  // asked for.
  for (std::size_t i = 0; i < n; ++i) audio->PlayIndex(5);  // long earthquake rumbles
  audio->PlayIndex(0);
  for (int index : audio->m_listCurIndex) EXPECT_EQ(index, 5);
  audio->StopAtAll();
  // An index of -1 marks a source as free.
  for (int index : audio->m_listCurIndex) EXPECT_EQ(index, -1);
}

TEST_F(AudioTest, MusicOffStopsTheTrackAndForgetsIt) {
  audio->SwitchBgAudio(false);
  EXPECT_FALSE(audio->background()->isPlaying());
  EXPECT_EQ(audio->CurBgIndex, -1);
  // With the setting off, even a direct request for a track must stay silent.
  engine().store().SetInt("BgMusic", 0);
  audio->PlayBGIndex(0);
  EXPECT_FALSE(audio->background()->isPlaying());
}

TEST_F(AudioTest, ScreenshotsAreWrittenAsPngAndReadBack) {
  game::PictureHandle* pictures = game::ToolsManager::Instance().GetPictureHandle();
  const auto shot = pictures->SaveScreenshot(3);
  ASSERT_NE(shot, nullptr);
  std::ifstream in(dir_.path() / "House3.jpg", std::ios::binary);
  char sig[4] = {};
  in.read(sig, 4);
  // A PNG file begins with a non-letter byte followed by the letters PNG, so the check skips the
  // first byte. The content is PNG despite the jpg extension.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_NE(pictures->ReadPictrue("House3", {0, 0}), nullptr);
  EXPECT_EQ(pictures->ReadPictrue("NoSuchPicture", {0, 0}), nullptr);
}

}  // namespace
