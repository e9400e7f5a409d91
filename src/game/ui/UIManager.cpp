#include "game/ui/UIManager.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {
namespace {
std::unique_ptr<UIManager>& Slot() {
  static std::unique_ptr<UIManager> instance;
  return instance;
}
}  // namespace

UIManager& UIManager::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<UIManager>();
  return *slot;
}

bool UIManager::HasInstance() { return Slot() != nullptr; }
void UIManager::ResetInstance() { Slot().reset(); }

void UIManager::Init() {}

void UIManager::OpenPanel(const std::string& className) {
  if (!IsPanelOpen(className)) opened_.push_back(className);
}

void UIManager::HidePanel(const std::string& className) { std::erase(opened_, className); }

void UIManager::PausePanel(const std::string& className) { std::erase(opened_, className); }

bool UIManager::IsPanelOpen(const std::string& className) const {
  return std::find(opened_.begin(), opened_.end(), className) != opened_.end();
}

void UIManager::SwitchPanelMainStaird(bool show, bool super) {
  hud_.stairsShown = show;
  hud_.superStairs = super;
}

void UIManager::PanelMainBeginDis(DisType, float) { ++hud_.disastersAnnounced; }

void UIManager::SwitchMsgAnim(bool on) { hud_.msgAnim = on; }

void UIManager::SetMsgNum(int count) { hud_.msgNum = count; }

void UIManager::ShowTips(const std::string& text) {
  tips_.push_back(text);
  engine::Log::Info(text);
}

}  // namespace game
