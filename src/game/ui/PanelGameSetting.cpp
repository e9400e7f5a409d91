/*
 * Shows the stored settings and writes each change back to the key-value store at once, then
 * applies it and redraws the icon. The rename is a chain of delayed and asynchronous steps:
 * OnEdit, OnEndEdit, NameProblem, the bad-word check and CheckName, with EditorLock set when
 * typing ends and cleared at the outcome. The old name stands in the field until the new one is
 * confirmed. Listeners put straight on the sliders and the name field use keys made from tag
 * addresses, so RemoveAtAllImpl can take them off by the same keys.
 */
#include "game/ui/PanelGameSetting.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLayout.h"
#include "game/economy/AwayProgress.h"
#include "game/core/MainManager.h"
#include "game/network/MiniGameSingleton.h"
#include "game/presentation/AudioHandle.h"
#include "game/platform/QuGame.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelFeedback.h"
#include "game/ui/UIManager.h"
#include "game/core/Texts.h"

namespace game {
namespace {
// Only the addresses of these tags matter, not their equal values: each is a separate object, so
// each gives a different key.
const char kEndEditTag = 0;
const char kFieldClickTag = 0;
const char kMusicVolumeTag = 0;
const char kSoundVolumeTag = 0;

// Walks each root's tree depth first with its own stack and returns the first match; with two
// objects of one name, the later child is met first. An empty ref comes back when nothing matches.
engine::GameObjectRef FindInScene(const char* name) {
  // The ambient objects may sit anywhere under the main scene's root.
  for (engine::GameObject* root : engine::Engine::Get().scene().Roots()) {
    if (root->name() == name) return root;
    std::vector<engine::Transform*> stack{&root->transform()};
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      if (t->gameObject().name() == name) return &t->gameObject();
      for (engine::Transform* c : t->children()) stack.push_back(c);
    }
  }
  return {};
}
}  // namespace

void PanelGameSetting::OnInit() {
  m_panel = FindObj("Panel");
  auto btn = [this](const char* p) { return Find<engine::Button>(std::string("Panel/middleBG/") + p); };
  auto obj = [this](const char* p) { return engine::GameObjectRef(FindObj(std::string("Panel/middleBG/") + p)); };
  m_BtnUserAgreement = btn("btnUserAgreement");
  m_BtnFeedback = btn("btnFeedback");
  m_BtnPrivacyPolicy = btn("btnPrivacyPolicy");
  m_BtnDefault = btn("btnDefault");
  m_BtnClose = btn("btnClose");
  m_BtnSound = btn("soundIcon/btnSound");
  m_BtnMusic = btn("musicIcon/btnMusic");
  m_ImgCloseMusic = obj("musicIcon/closeImg");
  m_ImgOpenMusic = obj("musicIcon/openImg");
  m_ImgCloseSound = obj("soundIcon/closeImg");
  m_ImgOpenSound = obj("soundIcon/openImg");
  m_BtnAway = btn("awayIcon/btnAway");
  m_ImgCloseAway = obj("awayIcon/closeImg");
  m_ImgOpenAway = obj("awayIcon/openImg");
  m_ifNickName = Find<engine::InputField>("Panel/middleBG/NickName/InputField");
  m_btnEditName = btn("NickName/InputField/Edit");
  m_btnChinese = btn("langIcon/btnChinese");
  m_btnEnglish = btn("langIcon/btnEnglish");
  m_txtUserID = Find<engine::Text>("Panel/middleBG/NickName/userId");
  m_sliderMusic = Find<engine::Slider>("Panel/middleBG/musicIcon/Volume");
  m_sliderSound = Find<engine::Slider>("Panel/middleBG/soundIcon/Volume");
  m_BtnFull = btn("fullIcon/btnFull");
  m_ImgCloseFull = obj("fullIcon/closeImg");
  m_ImgOpenFull = obj("fullIcon/openImg");
  // The store holds whole percents and the slider runs from 0 to 1, so a stored 80 becomes 0.8.
  if (engine::Slider* s = m_sliderMusic.Get()) s->SetValue(static_cast<float>(StoredVolume(kMusicVolumeKey)) / 100.0f);
  if (engine::Slider* s = m_sliderSound.Get()) s->SetValue(static_cast<float>(StoredVolume(kSoundVolumeKey)) / 100.0f);
  ShowFullscreen();
  m_tranEnvironment1 = FindInScene("environment1");
  m_tranEnvironment2 = FindInScene("environment2");

  engine::KeyValueStore& store = engine::Engine::Get().store();
  // Only a stored 1 reads as on, the same test that OnMusic and OnSound use before they flip the
  // value.
  ShowSwitch(true, store.GetInt(m_MusicKey) == 1);
  ShowSwitch(false, store.GetInt(m_SoundKey) == 1);
  ShowLanguage();
  ShowAwaySwitch(AwayProgress::Enabled(store));
  MiniGameSingleton& gateway = MiniGameSingleton::Instance();
  if (engine::InputField* f = m_ifNickName.Get()) {
    f->SetText(gateway.GetUserName());
    // Typing is closed until OnEdit opens it. The byte limit is the same bound that NameProblem
    // checks again before sending.
    f->readOnly = true;
    f->byteLimit = kMaxNameBytes;
  }
  if (engine::Text* t = m_txtUserID.Get()) t->text = "ID:" + gateway.GetUserID();
}

void PanelGameSetting::AddEvent() {
  Bind(m_BtnMusic.Get(), [this] { OnMusic(); });
  Bind(m_BtnSound.Get(), [this] { OnSound(); });
  Bind(m_BtnAway.Get(), [this] { OnAway(); });
  Bind(m_BtnFull.Get(), [this] {
    ToolsManager::Instance().PlayAudio(0);
    ToggleFullscreen();
    ShowFullscreen();
  });
  // F11 may flip fullscreen while the panel is open.
  MainManager::Instance().RegisterLateUpdate(this, &PanelGameSetting::ShowFullscreen);
  // The sliders take keyed listeners instead of Bind, so each needs its own removal in
  // RemoveAtAllImpl.
  if (engine::Slider* s = m_sliderMusic.Get()) {
    s->AddListener(Key(&kMusicVolumeTag), [this](float v) { OnVolume(kMusicVolumeKey, v); });
  }
  if (engine::Slider* s = m_sliderSound.Get()) {
    s->AddListener(Key(&kSoundVolumeTag), [this](float v) { OnVolume(kSoundVolumeKey, v); });
  }
  Bind(m_BtnUserAgreement.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    QuGame::ShowUserAgreement();
  });
  Bind(m_BtnPrivacyPolicy.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    QuGame::ShowPrivacyPolicy();
  });
  Bind(m_BtnFeedback.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().ShowPanel<PanelFeedback>(panelLevel::Tips);
  });
  Bind(m_BtnDefault.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    engine::Log::Info("默认视角");
  });
  Bind(m_BtnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelGameSetting>();
  });
  Bind(m_btnEditName.Get(), [this] { OnEdit(); });
  Bind(m_btnChinese.Get(), [this] { OnLanguageButton(Language::Chinese); });
  Bind(m_btnEnglish.Get(), [this] { OnLanguageButton(Language::English); });
  // Clicking into the name starts a rename too, as the edit button does.
  if (engine::InputField* f = m_ifNickName.Get()) {
    f->AddClickListener(Key(&kFieldClickTag), [this] {
      engine::InputField* field = m_ifNickName.Get();
      // Not while a rename is being typed or checked.
      if (field && !EditorLock && field->EndEditListenerCount() == 0) OnEdit();
    });
  }
}

// The end-edit listener is there only while a name is being typed, but it is removed here in any
// case, as the panel can close in the middle of a rename.
void PanelGameSetting::RemoveAtAllImpl() {
  UnbindAll();
  if (engine::InputField* f = m_ifNickName.Get()) {
    f->RemoveEndEditListener(Key(&kEndEditTag));
    f->RemoveClickListener(Key(&kFieldClickTag));
  }
  if (MainManager::HasInstance()) MainManager::Instance().UnregisterLateUpdate(this, &PanelGameSetting::ShowFullscreen);
  if (engine::Slider* s = m_sliderMusic.Get()) s->RemoveListener(Key(&kMusicVolumeTag));
  if (engine::Slider* s = m_sliderSound.Get()) s->RemoveListener(Key(&kSoundVolumeTag));
}

// A key that was never set gives 100, and a stored value out of range is pulled in: 250 becomes
// 100 and -5 becomes 0.
int PanelGameSetting::StoredVolume(const char* key) {
  return std::clamp(engine::Engine::Get().store().GetInt(key, 100), 0, 100);
}

void PanelGameSetting::OnVolume(const char* key, float value) {
  // Rounded rather than cut, so a float product of 28.9999 is stored as 29 and not 28. The store
  // is written first because ApplyVolumes is handed no value.
  engine::Engine::Get().store().SetInt(key, static_cast<int>(std::lround(value * 100.0f)));
  if (AudioHandle* audio = ToolsManager::Instance().GetAudioHandle()) audio->ApplyVolumes();
}

// Sets the running app and the stored choice together, so that ApplyStoredFullscreen finds the
// last one at the next start.
void PanelGameSetting::SetFullscreen(bool on) {
  engine::Engine& e = engine::Engine::Get();
  e.app().fullscreen = on;
  e.store().SetInt(kFullscreenKey, on ? 1 : 0);
}

// Flips what the app shows now, not the stored value.
void PanelGameSetting::ToggleFullscreen() { SetFullscreen(!engine::Engine::Get().app().fullscreen); }

void PanelGameSetting::ApplyStoredFullscreen() {
  engine::Engine& e = engine::Engine::Get();
  e.app().fullscreen = e.store().GetInt(kFullscreenKey) == 1;
}

// Runs in each late update and returns early while nothing has changed. m_shownFullscreen starts
// empty, and an empty optional equals neither true nor false, so the first call always sets both
// icons.
void PanelGameSetting::ShowFullscreen() {
  const bool on = engine::Engine::Get().app().fullscreen;
  if (on == m_shownFullscreen) return;
  m_shownFullscreen = on;
  if (engine::GameObject* g = m_ImgOpenFull.Get()) g->SetActive(on);
  if (engine::GameObject* g = m_ImgCloseFull.Get()) g->SetActive(!on);
}

// Exactly one icon of the pair is meant to be visible: the open one when on, the close one when
// off.
void PanelGameSetting::ShowSwitch(bool music, bool on) {
  const engine::GameObjectRef& open = music ? m_ImgOpenMusic : m_ImgOpenSound;
  const engine::GameObjectRef& close = music ? m_ImgCloseMusic : m_ImgCloseSound;
  if (engine::GameObject* g = open.Get()) g->SetActive(on);
  if (engine::GameObject* g = close.Get()) g->SetActive(!on);
}

// The language in use stands out; the other is greyed.
void PanelGameSetting::ShowLanguage() {
  const Language current = Texts::Instance().language();
  // The pairs hold pointers to the members, so the loop reads the panel's own refs and not copies.
  for (const auto& [button, language] : {std::pair{&m_btnChinese, Language::Chinese}, std::pair{&m_btnEnglish, Language::English}}) {
    engine::Button* b = button->Get();
    engine::Image* img = b ? b->gameObject().GetComponent<engine::Image>() : nullptr;
    if (img) img->color = language == current ? engine::Color{0.31f, 0.72f, 0.37f, 1} : engine::Color{0.7f, 0.7f, 0.72f, 1};
  }
}

// The button colours are not touched here; ShowLanguage is reached through OnLanguageImpl, which
// also covers a language change made elsewhere.
void PanelGameSetting::OnLanguageButton(Language language) {
  ToolsManager::Instance().PlayAudio(0);
  Texts::Instance().SetLanguage(language, true);
}

void PanelGameSetting::OnMusic() {
  ToolsManager& tools = ToolsManager::Instance();
  tools.PlayAudio(0);
  engine::KeyValueStore& store = engine::Engine::Get().store();
  // Flips the switch: a stored 1 becomes 0, and anything else becomes 1.
  const bool on = store.GetInt(m_MusicKey) != 1;
  store.SetInt(m_MusicKey, on ? 1 : 0);
  tools.SwitchBgAudio(on);
  ShowSwitch(true, on);
}

void PanelGameSetting::OnSound() {
  ToolsManager& tools = ToolsManager::Instance();
  // The click is requested before the switch flips, so it still falls under the old setting.
  tools.PlayAudio(0);
  engine::KeyValueStore& store = engine::Engine::Get().store();
  const bool on = store.GetInt(m_SoundKey) != 1;
  store.SetInt(m_SoundKey, on ? 1 : 0);
  tools.SwitchAudioAtAll(on);
  ShowSwitch(false, on);
  // The ambient objects follow the sound switch and not the music one; either may be missing from
  // the scene.
  for (const engine::GameObjectRef* env : {&m_tranEnvironment1, &m_tranEnvironment2}) {
    if (engine::GameObject* g = env->Get()) g->SetActive(on);
  }
}

void PanelGameSetting::ShowAwaySwitch(bool on) {
  if (engine::GameObject* g = m_ImgOpenAway.Get()) g->SetActive(on);
  if (engine::GameObject* g = m_ImgCloseAway.Get()) g->SetActive(!on);
}

void PanelGameSetting::OnAway() {
  ToolsManager::Instance().PlayAudio(0);
  engine::KeyValueStore& store = engine::Engine::Get().store();
  // Asks AwayProgress for the state, as OnInit does, instead of comparing the stored number here,
  // so the icon and the flip go by the same default.
  const bool on = !AwayProgress::Enabled(store);
  store.SetInt(AwayProgress::kSwitchKey, on ? 1 : 0);
  ShowAwaySwitch(on);
}

void PanelGameSetting::OnEdit() {
  ToolsManager::Instance().PlayAudio(0);
  EditorLock = false;
  engine::InputField* f = m_ifNickName.Get();
  if (!f) return;
  // Kept so that OnEndEdit can put the old name back while the new one is checked.
  OriginName = f->text();
  f->readOnly = false;
  f->ActivateInputField();
  f->AddEndEditListener(Key(&kEndEditTag), [this](const std::string& text) { OnEndEdit(text); });
}

// The lock makes a second end of the same edit do nothing: without it one rename could be checked
// and sent twice. Each refusal clears it again, and so does the last step of CheckName.
void PanelGameSetting::OnEndEdit(const std::string& text) {
  if (EditorLock) return;
  EditorLock = true;
  // Copied because the delayed call runs after this reference may be gone, and because the field
  // itself is soon reset to OriginName.
  const std::string wanted = text;
  if (engine::InputField* f = m_ifNickName.Get()) f->RemoveEndEditListener(Key(&kEndEditTag));
  Delay(0.1f, [this, wanted] {
    if (engine::InputField* f = m_ifNickName.Get()) f->SetText(OriginName);
    // What the server would refuse, or the player could not read, is said before sending.
    if (const char* wrong = NameProblem(wanted)) {
      EditorLock = false;
      UIManager::Instance().ShowTips(TxZh(wrong));
      return;
    }
    // The answer comes through a callback, so the rename goes on from there: a bad word ends it
    // with a tip, and a clean name moves on to CheckName.
    ToolsManager::Instance().HasSensitiveWord(
        wanted, Guard<bool>([this, wanted](bool bad) {
          if (bad) {
            EditorLock = false;
            UIManager::Instance().ShowTips(TxZh("tip.badName"));
            return;
          }
          CheckName(wanted);
        }));
  });
}

// The checks run in order and the first problem wins. The size is in bytes, not characters: 32
// Chinese characters of 3 bytes make 96 and pass, while 33 make 99 and are too long. A name of
// only spaces or tabs counts as empty.
const char* PanelGameSetting::NameProblem(const std::string& name) {
  if (name.find_first_not_of(" \t") == std::string::npos) return "tip.nameEmpty";
  if (name.size() > kMaxNameBytes) return "tip.nameTooLong";
  if (!engine::FirstMissingGlyph(name).empty()) return "tip.nameGlyph";
  return nullptr;
}

void PanelGameSetting::CheckName(const std::string& wanted) {
  MiniGameSingleton::Instance().ChangeInfo(
      NetworkChangeInf::Name, wanted, Guard<const MiniChangeInfo&>([this, wanted](const MiniChangeInfo& a) {
        // Code 0 alone is not enough: the reply must carry the very name that was asked for. A
        // reply without a name reads as "" and fails too, since NameProblem has already turned
        // away an empty wish.
        if (a.code != 0 || a.data.user_name.value_or("") != wanted) {
          EditorLock = false;
          UIManager::Instance().ShowTips(TxZh("tip.renameFailed"));
          return;
        }
        // The local copy changes only after the reply, so a refused rename leaves the name that
        // OnInit will show next time.
        MiniGameSingleton::Instance().SetUserName(wanted);
        UIManager::Instance().ShowTips(TxZh("tip.renamed"));
        Delay(0.1f, [this, wanted] {
          if (engine::InputField* f = m_ifNickName.Get()) f->SetText(wanted);
        });
        // Comes 0.1 s after the new name is written. Until then EditorLock keeps a click into the
        // field from starting another rename.
        Delay(0.2f, [this] {
          if (engine::InputField* f = m_ifNickName.Get()) f->readOnly = true;
          EditorLock = false;
        });
      }));
}

}  // namespace game
