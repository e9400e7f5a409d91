#include "game/ui/UIManager.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/core/MainManager.h"
#include "game/core/MainMono.h"
#include "game/core/Texts.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelAD.h"
#include "game/ui/PanelAway.h"
#include "game/ui/PanelBrokenTips.h"
#include "game/ui/PanelFeedback.h"
#include "game/ui/PanelFirstSteps.h"
#include "game/ui/PanelGameSetting.h"
#include "game/ui/PanelGuidance.h"
#include "game/ui/PanelLoading.h"
#include "game/ui/PanelMain.h"
#include "game/ui/PanelMessage.h"
#include "game/ui/PanelQuit.h"
#include "game/ui/PanelRanking.h"
#include "game/ui/PanelShop.h"
#include "game/ui/PanelTips.h"
#include "game/ui/PanelVideo.h"

namespace game {
namespace {

// The tags of the back key's update listener and of the language listener.
const char kBackKeyTag = 0;
const char kLanguageTag = 0;
const char kUiMessageTag = 0;


struct NamedPanel {
  std::string_view name;  // measured once: reminders and messages look panels up by name
  panelLevel level;  // the layer its callers by name use
  std::function<std::unique_ptr<BasePanel>()> make;
  // A reminder waits until no other panel is open, and then shows only if still due.
  std::function<bool()> due = {};
};

// The name comes from the type itself, so a row cannot disagree with its class.
template <typename T>
NamedPanel Entry(panelLevel level) {
  return {T::kClassName, level, [] { return std::make_unique<T>(); }};
}

template <typename T>
NamedPanel Reminder(panelLevel level, std::function<bool()> due) {
  return {T::kClassName, level, [] { return std::make_unique<T>(); }, std::move(due)};
}

// Floors still wait for their repair.
bool BrokenFloorsWait() { return engine::Engine::Get().store().GetInt("BrokenLevel") > 0; }

const std::vector<NamedPanel>& Named() {
  static const std::vector<NamedPanel> table = {
      Entry<PanelLoading>(panelLevel::Normal),     Entry<PanelMain>(panelLevel::Normal),
      Entry<PanelShop>(panelLevel::Window),        Entry<PanelMessage>(panelLevel::Normal),
      Entry<PanelRanking>(panelLevel::Window),     Entry<PanelGameSetting>(panelLevel::Window),
      Entry<PanelFeedback>(panelLevel::Tips),      Entry<PanelAD>(panelLevel::Window),
      Reminder<PanelBrokenTips>(panelLevel::Tips, BrokenFloorsWait), Entry<PanelGuidance>(panelLevel::Normal),
      Entry<PanelTips>(panelLevel::Tips),          Entry<PanelVideo>(panelLevel::Tips),
      Entry<PanelQuit>(panelLevel::Tips),          Entry<PanelFirstSteps>(panelLevel::Middle),
  };
  return table;
}

// Panels that only show something and ask nothing of the player: they do not count as open
// for a waiting reminder, and no other panel makes them step aside.
bool Passing(const std::string& name) {
  return name == PanelMain::kClassName || name == PanelTips::kClassName || name == PanelFirstSteps::kClassName;
}

const NamedPanel* FindNamed(const std::string& name) {
  for (const NamedPanel& p : Named()) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

// A layer root drawn as its own screen canvas, covering the screen.
void EnsureCanvas(engine::GameObject* root, engine::CanvasLayer layer) {
  if (!root) return;
  // A canvas that is already there keeps its own layer; only a newly added one gets the layer
  // passed in.
  if (!root->GetComponent<engine::Canvas>()) root->AddComponent<engine::Canvas>().layer = layer;
  if (!root->GetComponent<engine::RectTransform>()) root->AddComponent<engine::RectTransform>();
}

}  // namespace

UIManager::UIManager() = default;

UIManager::~UIManager() {
  life_.End();
  if (Texts::HasInstance()) Texts::Instance().UnregisterLanguageChange(engine::CallbackKey::Tagged(this, &kLanguageTag));
  if (MainManager::HasInstance()) MainManager::Instance().UnregisterUiMessage(engine::CallbackKey::Tagged(this, &kUiMessageTag));
  // Panels give back what they hold while the engine is still there.
  if (engine::Engine::TryGet()) {
    for (auto& [name, panel] : m_dicPanelList) panel->RemoveAtAll();
  }
}

void UIManager::Init() {
  MainManager::Instance().RegisterUiMessage(engine::CallbackKey::Tagged(this, &kUiMessageTag),
                                            [this, heard = life_.watch()](UiMessageType type, const UiMessage& msg) {
                                              if (heard) OnUiMessage(type, msg);
                                            });
  if (!Com) return;
  engine::GameObject* canvas = Com->m_tranCanvas.Get();
  if (canvas) {
    if (engine::Transform* n = canvas->transform().Find("Normal")) m_tranNormal = &n->gameObject();
    // The scene normally carries the event system; a bare scene still gets one.
    if (!canvas->GetComponentInChildren<engine::EventSystem>(true)) canvas->AddComponent<engine::EventSystem>();
  }
  EnsureCanvas(Com->m_tranCanvasBack.Get(), engine::CanvasLayer::Back);
  EnsureCanvas(m_tranNormal.Get(), engine::CanvasLayer::Normal);
  EnsureCanvas(Com->tranCanvasMiddle.Get(), engine::CanvasLayer::Middle);
  EnsureCanvas(Com->m_tranCanvasWindow.Get(), engine::CanvasLayer::Window);
  EnsureCanvas(Com->m_tranCanvasTip.Get(), engine::CanvasLayer::Tips);
  const engine::LifeToken::Watch alive = life_.watch();
  MainManager::Instance().RegisterUpdate(engine::CallbackKey::Tagged(this, &kBackKeyTag), [this, alive] {
    if (alive) OnUpdate();
  });
  Texts::Instance().RegisterLanguageChange(engine::CallbackKey::Tagged(this, &kLanguageTag), [this, alive] {
    if (alive) OnLanguage();
  });
}

void UIManager::OnUiMessage(UiMessageType type, const UiMessage& ui) {
  switch (type) {
    case UiMessageType::ShowTips: ShowTips(ui.text); break;
    case UiMessageType::OpenPanel: OpenPanel(ui.text); break;
    case UiMessageType::HidePanel: HidePanel(ui.text); break;
    case UiMessageType::MessageCount: SetMsgNum(ui.num); break;
    case UiMessageType::DisasterWarning:
      PanelMainBeginDis(static_cast<DisType>(ui.num), static_cast<float>(ui.seconds));
      break;
    case UiMessageType::ShowRepairs: ShowRepairs(panelLevel::Normal); break;
    case UiMessageType::StairsChoice: SwitchPanelMainStaird(ui.on, ui.second); break;
    case UiMessageType::ShowVideoCover: ShowVideoCover(ui.seconds); break;
    case UiMessageType::HideVideoCover: HideVideoCover(); break;
    case UiMessageType::MessageAnimation: SwitchMsgAnim(ui.on); break;
    case UiMessageType::BrickProgress:
      if (PanelMain* m = Main()) m->RefreshProgress();
      break;
  }
}

void UIManager::OnLanguage() {
  // A panel may close another while it rewrites; the open ones as they stood are asked.
  const std::vector<std::string> names = openedPanels();
  for (const std::string& name : names) {
    // Each name is looked up afresh, so a panel closed by an earlier one in this loop gives null
    // and is skipped.
    if (BasePanel* p = GetPanelNamed(name)) p->OnLanguage();
  }
}

void UIManager::OnUpdate() {
  const engine::Input& input = engine::Engine::Get().input();
  if (input.GetKeyDown(engine::KeyCode::Escape)) {
    // The time-away panel lies over every layer: Esc is its, not the panels' below it.
    if (engine::GameObject* away = engine::Engine::Get().scene().Find(PanelAway::kCanvasName);
        away && !away->IsDestroyed() && away->activeInHierarchy()) {
      if (engine::Transform* ok = away->transform().Find(PanelAway::kOkButtonPath)) {
        engine::Button* b = ok->gameObject().GetComponent<engine::Button>();
        if (b && ok->gameObject().activeInHierarchy()) b->Click();
      }
    } else {
      Back();
    }
  }
  // A waiting reminder comes once no panel is open and no press is under way, so it never
  // lands under a finger that was aiming at something else.
  if (pending_.empty() || input.GetMouseButton(0) || !FreeFor(pending_)) return;
  const std::string name = std::exchange(pending_, {});
  const NamedPanel* p = FindNamed(name);
  if (p && (!p->due || p->due())) ShowPanelNamed(std::string(p->name), p->level, p->make);
}

bool UIManager::FreeFor(const std::string& reminder) const {
  // The HUD as IsPanelShown finds it, without the look-up: a waiting reminder asks every frame.
  const engine::GameObject* hud = mainPanel_ ? mainPanel_->gameObject() : nullptr;
  if (!hud || !hud->activeInHierarchy()) return false;
  // The time-away panel stands outside the manager, over everything.
  if (const engine::GameObject* away = engine::Engine::Get().scene().Find(PanelAway::kCanvasName);
      away && !away->IsDestroyed() && away->activeInHierarchy()) {
    return false;
  }
  for (const auto& [name, panel] : m_dicPanelList) {
    if (name != reminder && !Passing(name)) return false;
  }
  return true;
}

bool UIManager::Waits(const std::string& className) {
  const NamedPanel* p = FindNamed(className);
  if (!p || !p->due) return false;
  if (IsPanelOpen(className)) return false;
  if (FreeFor(className) && !engine::Engine::Get().input().GetMouseButton(0)) return false;
  if (pending_ != className) engine::Log::Info("UIManager " + className + " waits for the open panels");
  pending_ = className;
  return true;
}

void UIManager::Back() {
  if (IsPanelOpen(PanelVideo::kClassName)) return;
  // The layers as they are drawn, top first; within one, the last child lies on top.
  for (const panelLevel level : {panelLevel::Tips, panelLevel::Window, panelLevel::Middle, panelLevel::Normal}) {
    engine::Transform* root = LayerRoot(level);
    if (!root) continue;
    const std::vector<engine::Transform*>& kids = root->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      engine::GameObject& go = (*it)->gameObject();
      if (!go.activeInHierarchy() || go.IsDestroyed()) continue;
      for (const auto& [name, panel] : m_dicPanelList) {
        if (panel->gameObject() != &go) continue;
        // The HUD, the loading cover and the passing tips are not the player's to close.
        if (Passing(name) || name == PanelLoading::kClassName) break;
        if (ToolsManager::HasInstance()) ToolsManager::Instance().PlayAudio(0);
        HidePanel(std::string(name));
        return;
      }
    }
  }
  if (IsPanelShown(PanelMain::kClassName)) ShowPanel<PanelQuit>(panelLevel::Tips);
}

void UIManager::ShowVideoCover(double seconds) {
  if (PanelVideo* p = ShowPanel<PanelVideo>(panelLevel::Tips)) p->Play(seconds);
}

void UIManager::HideVideoCover() { HidePanel<PanelVideo>(); }

// The Normal root is the one Init found, while the others are read from Com on each call. A null
// result makes CreatePanel log the layer and give up.
engine::Transform* UIManager::LayerRoot(panelLevel level) const {
  engine::GameObject* g = nullptr;
  if (Com) {
    switch (level) {
      case panelLevel::Normal: g = m_tranNormal.Get(); break;
      case panelLevel::Window: g = Com->m_tranCanvasWindow.Get(); break;
      case panelLevel::Tips: g = Com->m_tranCanvasTip.Get(); break;
      case panelLevel::Middle: g = Com->tranCanvasMiddle.Get(); break;
      case panelLevel::Back: g = Com->m_tranCanvasBack.Get(); break;
    }
  }
  return g ? &g->transform() : nullptr;
}

engine::GameObject* UIManager::CreatePanel(const std::string& path, panelLevel level) {
  engine::Engine& e = engine::Engine::Get();
  const auto t = e.resources().LoadTemplate(path);
  if (!t) {
    engine::Log::Info("UIManager __Createpanel :" + path + " is not find");
    return nullptr;
  }
  engine::Transform* root = LayerRoot(level);
  if (!root) {
    engine::Log::Info(std::string("未找到对应UI层级:") + PanelLevelName(level));
    return nullptr;
  }
  engine::GameObject& go = e.Instantiate(*t, root);
  go.transform().SetLocalPosition({0, 0, 0});
  // Both positions are zeroed, so an offset saved in the template does not shift the panel.
  if (auto* rt = go.GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, 0});
  return &go;
}

BasePanel* UIManager::ShowPanelNamed(const std::string& className, panelLevel level, const Factory& make) {
  // A reminder on screen steps aside for any panel the player opens; it comes back when
  // that one is closed, if it is still due.
  if (!Passing(className)) {
    for (const NamedPanel& r : Named()) {
      if (!r.due || className == r.name || !IsPanelOpen(std::string(r.name))) continue;
      HidePanel(std::string(r.name));
      pending_ = r.name;
    }
  }
  if (const auto it = m_dicPanelList.find(className); it != m_dicPanelList.end()) {
    BasePanel* p = it->second.get();
    if (engine::GameObject* go = p->gameObject(); go && !go->activeSelf()) go->SetActive(true);
    p->OnShow();
    DeepCount();
    return p;
  }
  std::unique_ptr<BasePanel> panel = make();
  BasePanel* p = panel.get();
  p->SetCom(Com);
  // Registered first, so a panel that looks itself up while it initialises finds itself.
  m_dicPanelList[className] = std::move(panel);
  if (className == PanelMain::kClassName) mainPanel_ = dynamic_cast<PanelMain*>(p);
  listPanel.push_back(p);
  p->Create(level);
  p->OnShow();
  DeepCount();
  return p;
}

BasePanel* UIManager::GetPanelNamed(const std::string& className) const {
  const auto it = m_dicPanelList.find(className);
  return it == m_dicPanelList.end() ? nullptr : it->second.get();
}

void UIManager::HidePanel(const std::string& className) {
  const auto it = m_dicPanelList.find(className);
  if (it == m_dicPanelList.end()) return;
  std::unique_ptr<BasePanel> panel = std::move(it->second);
  m_dicPanelList.erase(it);
  if (mainPanel_ == panel.get()) mainPanel_ = nullptr;
  std::erase(listPanel, panel.get());
  panel->DestroyMyself();
  panel->RemoveAtAll();
  engine::Engine& e = engine::Engine::Get();
  e.resources().UnloadUnusedAssets();
  ScheduleDeepCount();
  // The close often comes from the panel's own button: the instance goes at the start of
  // the next frame, when none of its code is running.
  auto holder = std::make_shared<std::unique_ptr<BasePanel>>(std::move(panel));
  e.mainLoop().Post([holder] { holder->reset(); });
}

// The panel keeps its place in the map and the list: IsPanelOpen still answers true, IsPanelShown
// false, and the next show wakes the same instance.
void UIManager::PausePanel(const std::string& className) {
  const auto it = m_dicPanelList.find(className);
  if (it == m_dicPanelList.end()) return;
  if (engine::GameObject* go = it->second->gameObject()) go->SetActive(false);
  ScheduleDeepCount();
}

void UIManager::OpenPanel(const std::string& className) {
  const NamedPanel* p = FindNamed(className);
  if (!p) {
    engine::Log::Info("UIManager OpenPanel unknown panel:" + className);
    return;
  }
  OpenPanel(className, p->level);
}

void UIManager::OpenPanel(const std::string& className, panelLevel level) {
  const NamedPanel* p = FindNamed(className);
  if (!p) {
    engine::Log::Info("UIManager OpenPanel unknown panel:" + className);
    return;
  }
  if (Waits(className)) return;
  ShowPanelNamed(std::string(p->name), level, p->make);
}

bool UIManager::IsPanelOpen(const std::string& className) const { return m_dicPanelList.count(className) > 0; }

// Stricter than IsPanelOpen: a paused panel, one without an object or one under an inactive parent
// counts as not shown.
bool UIManager::IsPanelShown(const std::string& className) const {
  const BasePanel* p = GetPanelNamed(className);
  const engine::GameObject* go = p ? p->gameObject() : nullptr;
  return go && go->activeInHierarchy();
}

// The order of opening comes from listPanel, and the map only supplies the names. Paused panels
// are included.
std::vector<std::string> UIManager::openedPanels() const {
  std::vector<std::string> out;
  for (const BasePanel* p : listPanel) {
    for (const auto& [name, panel] : m_dicPanelList) {
      if (panel.get() == p) out.push_back(name);
    }
  }
  return out;
}

void UIManager::DeepCount() {
  engine::GameObject* normal = m_tranNormal.Get();
  if (!normal) return;
  // A copy of the child list, so switching objects on and off cannot disturb the loop if it
  // changes the children.
  const std::vector<engine::Transform*> children = normal->transform().children();
  if (children.empty()) return;
  // With the HUD below the message list only the list stays active; once the list is gone, the
  // next count switches the HUD on again.
  for (std::size_t i = 0; i + 1 < children.size(); ++i) children[i]->gameObject().SetActive(false);
  children.back()->gameObject().SetActive(true);
}

void UIManager::ScheduleDeepCount() {
  if (!ToolsManager::HasInstance()) return;
  ToolsManager::Instance().DelayCall(0.1f, [this, alive = life_.watch()] {
    if (alive) DeepCount();
  });
}

void UIManager::ShowTips(const std::string& text) {
  tips_.push_back(text);
  engine::Log::Info(text);
  if (PanelTips* p = ShowPanel<PanelTips>(panelLevel::Tips)) {
    // A tip reads over the panels of its layer opened since the last one.
    if (engine::GameObject* go = p->gameObject()) go->transform().SetAsLastSibling();
    p->SetMessage(text);
  }
}

void UIManager::ShowRepairs(panelLevel level) {
  if (PanelMessage* p = ShowPanel<PanelMessage>(level)) p->FocusRepairs();
}

// The HUD without the look-up by name: the floor announces every brick laid.
PanelMain* UIManager::Main() const { return mainPanel_; }

void UIManager::SwitchPanelMainStaird(bool show, bool super) {
  // The state is recorded before the HUD is asked for, so it is kept even when Main() returns
  // null.
  hud_.stairsShown = show;
  hud_.superStairs = super;
  if (PanelMain* m = Main()) m->SwitchStaird(show, super);
}

void UIManager::PanelMainBeginDis(DisType type, float seconds) {
  // Counts announcements with or without a HUD; the type and the duration are only passed on, not
  // stored.
  ++hud_.disastersAnnounced;
  if (PanelMain* m = Main()) m->BeginDis(type, seconds);
}

void UIManager::SwitchMsgAnim(bool on) {
  hud_.msgAnim = on;
  if (PanelMain* m = Main()) m->SwitchMsgAnim(on);
}

void UIManager::SetMsgNum(int count) {
  hud_.msgNum = count;
  if (PanelMain* m = Main()) m->SetMsgNum(count);
}

}  // namespace game
