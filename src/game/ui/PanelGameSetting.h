// The settings (Window layer): music and sound switches, the nickname with its rename
// (bad-word check, then the gateway), the user id, and the pages: user agreement, privacy
// policy and the feedback form; the language switch (Chinese or English, stored under
// "Language"), which changes the texts on screen at once.
#pragma once

#include <optional>
#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/Texts.h"
#include "game/ui/BasePanel.h"

namespace game {

class PanelGameSetting final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelGameSetting";
  PanelGameSetting() { ABpath("Panel/PanelGameSetting"); }

  bool editorLock() const { return EditorLock; }
  // The longest name the server keeps, in bytes of UTF-8.
  static constexpr int kMaxNameBytes = 96;
  // The tip key of what is wrong with a wanted name before it is sent, or nullptr.
  static const char* NameProblem(const std::string& name);

  // The stored volumes, 0..100 (full when never set), and the fullscreen choice.
  static constexpr const char* kMusicVolumeKey = "MusicVolume";
  static constexpr const char* kSoundVolumeKey = "SoundVolume";
  static constexpr const char* kFullscreenKey = "Fullscreen";
  static int StoredVolume(const char* key);
  // Fullscreen on or off, kept for the next start; F11 flips it.
  static void SetFullscreen(bool on);
  static void ToggleFullscreen();
  // At start: the window as the player left it.
  static void ApplyStoredFullscreen();

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;
  void OnLanguageImpl() override { ShowLanguage(); }

 private:
  void ShowSwitch(bool music, bool on);
  void ShowLanguage();
  void OnLanguageButton(Language language);
  void OnMusic();
  void OnSound();
  void OnAway();
  void ShowAwaySwitch(bool on);
  void ShowFullscreen();
  void OnVolume(const char* key, float value);
  void OnEdit();
  void OnEndEdit(const std::string& text);
  void CheckName(const std::string& wanted);

  engine::GameObjectRef m_panel;
  engine::Ref<engine::Button> m_BtnUserAgreement, m_BtnFeedback, m_BtnPrivacyPolicy, m_BtnDefault, m_BtnClose,
      m_BtnSound, m_BtnMusic, m_btnEditName, m_btnChinese, m_btnEnglish,
      m_BtnAway, m_BtnFull;
  engine::Ref<engine::Slider> m_sliderMusic, m_sliderSound;
  engine::GameObjectRef m_ImgCloseFull, m_ImgOpenFull;
  std::optional<bool> m_shownFullscreen;
  engine::GameObjectRef m_ImgCloseMusic, m_ImgOpenMusic, m_ImgCloseSound, m_ImgOpenSound;
  // The time-away replay at start (on unless switched off).
  engine::GameObjectRef m_ImgCloseAway, m_ImgOpenAway;
  engine::Ref<engine::InputField> m_ifNickName;
  engine::Ref<engine::Text> m_txtUserID;
  engine::GameObjectRef m_tranEnvironment1, m_tranEnvironment2;
  std::string m_MusicKey = "BgMusic";
  std::string m_SoundKey = "Voice";
  std::string OriginName;
  bool EditorLock = false;
};

}  // namespace game
