// The panel manager: owns every panel on its five layers. The panels themselves arrive
// with the interface work; until then it keeps the calls game code makes of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace game {

class MainMono;

class UIManager {
 public:
  static UIManager& Instance();
  static bool HasInstance();
  static void ResetInstance();

  void SetComponent(MainMono* com) { Com = com; }
  void Init();

  // Opens a panel by its class name ("PanelLoading") on the normal layer.
  void OpenPanel(const std::string& className);
  void ShowTips(const std::string& text);

  const std::vector<std::string>& openedPanels() const { return opened_; }
  const std::vector<std::string>& shownTips() const { return tips_; }

 private:
  MainMono* Com = nullptr;
  std::vector<std::string> opened_;
  std::vector<std::string> tips_;
};

}  // namespace game
