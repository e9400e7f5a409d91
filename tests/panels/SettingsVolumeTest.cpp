// The settings' volume sliders and fullscreen switch, pressed and dragged as a player does:
// full volume on a fresh install, the stored volumes on the sources and back in the
// sliders when the panel opens again, fullscreen kept for the next start.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Slider.h"
#include "engine/ui/UiRaycast.h"
#include "game/presentation/AudioHandle.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelGameSetting.h"
#include "panels/PanelFixture.h"

namespace {

using game::PanelGameSetting;

class SettingsVolume : public paneltest::PanelGame {
 protected:
  engine::Slider* SliderOf(const std::string& row) {
    engine::GameObject* g = Widget("PanelGameSetting", "Panel/middleBG/" + row + "/Volume");
    return g ? g->GetComponent<engine::Slider>() : nullptr;
  }
  // Presses the slider at a fraction of its length, drags to another, lets go.
  void Drag(const std::string& row, float from, float to) {
    engine::GameObject* g = Widget("PanelGameSetting", "Panel/middleBG/" + row + "/Volume");
    ASSERT_NE(g, nullptr);
    engine::Vector2 min, max;
    ASSERT_TRUE(engine::UiScreenBox(engine().scene(), engine::RectTransform::ScreenSize(), *g, min, max));
    const float y = (min.y + max.y) / 2;
    engine::Input& in = engine().input();
    in.SetMousePosition({min.x + from * (max.x - min.x), y});
    const auto hits = engine::UiRaycastAll(engine().scene(), engine::RectTransform::ScreenSize(), in.mousePosition());
    ASSERT_FALSE(hits.empty());
    ASSERT_TRUE(hits.front().object->transform().IsChildOf(g->transform())) << "something lies over the slider";
    in.SetMouseButton(0, true);
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
      in.SetMousePosition({min.x + (from + (to - from) * static_cast<float>(i) / 4) * (max.x - min.x), y});
      Frames(1);
    }
    in.SetMouseButton(0, false);
    Frames(1);
  }
  const game::AudioHandle& audio() { return *game::ToolsManager::Instance().GetAudioHandle(); }
};

TEST_F(SettingsVolume, AFreshInstallPlaysAtFullVolume) {
  StartPlaying();
  ui().OpenPanel("PanelGameSetting");
  ASSERT_TRUE(SliderOf("musicIcon") && SliderOf("soundIcon"));
  EXPECT_FLOAT_EQ(SliderOf("musicIcon")->value(), 1);
  EXPECT_FLOAT_EQ(SliderOf("soundIcon")->value(), 1);
  ASSERT_NE(audio().background(), nullptr);
  EXPECT_FLOAT_EQ(audio().background()->volume, 1);
  EXPECT_FLOAT_EQ(audio().oneShot(0)->volume, 1);
}

TEST_F(SettingsVolume, DraggedVolumesAreStoredAndHeard) {
  StartPlaying();
  ui().OpenPanel("PanelGameSetting");
  // Past the middle of the bar, then back below it: the last place counts.
  Drag("musicIcon", 0.9f, 0.3f);
  const int music = engine().store().GetInt(PanelGameSetting::kMusicVolumeKey, -1);
  EXPECT_NEAR(music, 30, 2);
  EXPECT_NEAR(audio().background()->volume, static_cast<float>(music) / 100, 0.001f);
  // Pulled past the left end: silent, the music untouched.
  Drag("soundIcon", 0.5f, -0.4f);
  EXPECT_EQ(engine().store().GetInt(PanelGameSetting::kSoundVolumeKey, -1), 0);
  for (std::size_t i = 0; audio().oneShot(i); ++i) EXPECT_FLOAT_EQ(audio().oneShot(i)->volume, 0) << i;
  EXPECT_FLOAT_EQ(audio().loopSource()->volume, 0);
  EXPECT_EQ(engine().store().GetInt(PanelGameSetting::kMusicVolumeKey, -1), music);
  // The panel shows them again when it opens next.
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/btnClose"));
  ui().OpenPanel("PanelGameSetting");
  EXPECT_NEAR(SliderOf("musicIcon")->value(), static_cast<float>(music) / 100, 0.001f);
  EXPECT_FLOAT_EQ(SliderOf("soundIcon")->value(), 0);
}

TEST_F(SettingsVolume, StoredVolumesReachTheSourcesAtStart) {
  StartPlaying(With({{"MusicVolume", 40}, {"SoundVolume", 75}}));
  EXPECT_FLOAT_EQ(audio().background()->volume, 0.4f);
  EXPECT_FLOAT_EQ(audio().oneShot(0)->volume, 0.75f);
}

TEST_F(SettingsVolume, TheFullscreenSwitchFlipsAndIsKept) {
  StartPlaying();
  ui().OpenPanel("PanelGameSetting");
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/fullIcon/closeImg"));
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/fullIcon/btnFull"));
  EXPECT_TRUE(engine().app().fullscreen);
  EXPECT_EQ(engine().store().GetInt(PanelGameSetting::kFullscreenKey), 1);
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/fullIcon/openImg"));
  ASSERT_TRUE(Click("PanelGameSetting", "Panel/middleBG/fullIcon/btnFull"));
  EXPECT_FALSE(engine().app().fullscreen);
  EXPECT_EQ(engine().store().GetInt(PanelGameSetting::kFullscreenKey), 0);
  // F11 while the panel is open: its switch follows.
  PanelGameSetting::ToggleFullscreen();
  Frames(1);
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/fullIcon/openImg"));
  PanelGameSetting::ToggleFullscreen();
  Frames(1);
  EXPECT_TRUE(Shown("PanelGameSetting", "Panel/middleBG/fullIcon/closeImg"));
  // Kept for the next start.
  PanelGameSetting::SetFullscreen(true);
  engine().app().fullscreen = false;
  PanelGameSetting::ApplyStoredFullscreen();
  EXPECT_TRUE(engine().app().fullscreen);
}

}  // namespace
