// The panel manager: the single owner of the game's panels. It makes at most one instance
// of each panel class, puts its scene object on one of five layers, shows, pauses and
// closes panels by class, and keeps only the last panel of the Normal layer visible. It
// also forwards the game's few HUD updates to the main panel, shows short tips and
// answers the back key.
//
// Game code outside the interface may also name panels by class name ("PanelShop");
// those calls reach the same typed panels.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/MainManager.h"
#include "game/core/Services.h"
#include "engine/scene/GameObject.h"
#include "engine/core/LifeToken.h"
#include "game/economy/DisType.h"
#include "game/ui/BasePanel.h"

namespace game {

class MainMono;
class PanelMain;

class UIManager : public Service<UIManager> {
 public:

  UIManager();
  ~UIManager();

  void SetComponent(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll() {}

  // Typed panels: T has a static kClassName and a default constructor that sets its path.
  template <typename T>
  T* ShowPanel(panelLevel level) {
    return static_cast<T*>(ShowPanelNamed(T::kClassName, level, [] { return std::make_unique<T>(); }));
  }
  template <typename T>
  T* GetPanel() const {
    return dynamic_cast<T*>(GetPanelNamed(T::kClassName));
  }
  template <typename T>
  void HidePanel() {
    HidePanel(std::string(T::kClassName));
  }
  template <typename T>
  void PausePanel() {
    PausePanel(std::string(T::kClassName));
  }

  // Panels by class name; OpenPanel uses the layer the panel's usual caller uses
  // (PanelMessage from the map: Normal). Unknown names are logged and ignored.
  void OpenPanel(const std::string& className);
  void OpenPanel(const std::string& className, panelLevel level);
  void HidePanel(const std::string& className);
  void PausePanel(const std::string& className);
  // A reminder (the broken-floors one) opened by name while another panel is open waits
  // until none is, then shows if it is still due; this is the one waiting, or empty.
  const std::string& pendingReminder() const { return pending_; }
  // Registered (open or paused).
  bool IsPanelOpen(const std::string& className) const;
  // Registered and its scene object active in the scene.
  bool IsPanelShown(const std::string& className) const;
  BasePanel* GetPanelNamed(const std::string& className) const;

  engine::GameObject* CreatePanel(const std::string& path, panelLevel level);
  void ShowTips(const std::string& text);
  // The message panel with its damage rows first (from the reminder and the repair sign).
  void ShowRepairs(panelLevel level);

  // The back key (Esc): closes the top-most panel that a player can close; on the bare HUD
  // it asks before quitting. Nothing while a video plays.
  void Back();
  // The desktop's placeholder of a rewarded video, over everything.
  void ShowVideoCover(double seconds);
  void HideVideoCover();

  // Forwarders to the main HUD; nothing happens while it is not open.
  void SwitchPanelMainStaird(bool show, bool super);
  void PanelMainBeginDis(DisType type, float seconds);
  void SwitchMsgAnim(bool on);
  void SetMsgNum(int count);

  // What the HUD was last told (kept even before the HUD exists), for tests and the report.
  struct HudState {
    bool stairsShown = false;
    bool superStairs = false;
    bool msgAnim = false;
    int msgNum = 0;
    int disastersAnnounced = 0;
  };
  const HudState& hud() const { return hud_; }

  // The class names of the open panels, in the order they were created.
  std::vector<std::string> openedPanels() const;
  const std::vector<std::string>& shownTips() const { return tips_; }
  engine::Transform* normalRoot() const { return m_tranNormal.Get() ? &m_tranNormal->transform() : nullptr; }

 private:
  using Factory = std::function<std::unique_ptr<BasePanel>()>;
  BasePanel* ShowPanelNamed(const std::string& className, panelLevel level, const Factory& make);
  engine::Transform* LayerRoot(panelLevel level) const;
  // Only the last child of the Normal layer stays visible.
  void DeepCount();
  void ScheduleDeepCount();
  PanelMain* Main() const;
  void OnUpdate();
  // No panel but the HUD (shown), the passing tips and the reminder itself is open.
  bool FreeFor(const std::string& reminder) const;
  // Whether a reminder opened now has to wait; it is then kept as the pending one.
  bool Waits(const std::string& className);
  void OnLanguage();
  // The announcements model code sends through the hub.
  void OnUiMessage(UiMessageType type, const UiMessage& msg);

  MainMono* Com = nullptr;
  engine::GameObjectRef m_tranNormal;
  std::vector<BasePanel*> listPanel;
  std::map<std::string, std::unique_ptr<BasePanel>> m_dicPanelList;
  PanelMain* mainPanel_ = nullptr;  // the PanelMain entry of the list, while it has one
  std::vector<std::string> tips_;
  std::string pending_;
  HudState hud_;
  engine::LifeToken life_;
};

}  // namespace game
