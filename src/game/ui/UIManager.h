// The panel manager: owns every panel on its five layers. The panels themselves arrive
// with the interface work; until then it keeps the calls game code makes of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/economy/DisType.h"

namespace game {

class MainMono;

class UIManager {
 public:
  static UIManager& Instance();
  static bool HasInstance();
  static void ResetInstance();

  void SetComponent(MainMono* com) { Com = com; }
  void Init();

  // Panels by class name ("PanelLoading", "PanelShop").
  void OpenPanel(const std::string& className);
  void HidePanel(const std::string& className);
  void PausePanel(const std::string& className);
  bool IsPanelOpen(const std::string& className) const;
  void ShowTips(const std::string& text);

  // Forwarders to the main HUD; nothing happens while it is not open.
  void SwitchPanelMainStaird(bool show, bool super);
  void PanelMainBeginDis(DisType type, float seconds);
  void SwitchMsgAnim(bool on);
  void SetMsgNum(int count);

  // What the HUD was last told, for tests and the headless report.
  struct HudState {
    bool stairsShown = false;
    bool superStairs = false;
    bool msgAnim = false;
    int msgNum = 0;
    int disastersAnnounced = 0;
  };
  const HudState& hud() const { return hud_; }

  const std::vector<std::string>& openedPanels() const { return opened_; }
  const std::vector<std::string>& shownTips() const { return tips_; }

 private:
  MainMono* Com = nullptr;
  std::vector<std::string> opened_;
  std::vector<std::string> tips_;
  HudState hud_;
};

}  // namespace game
