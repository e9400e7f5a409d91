#include "game/ui/UIManager.h"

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

void UIManager::OpenPanel(const std::string& className) { opened_.push_back(className); }

void UIManager::ShowTips(const std::string& text) {
  tips_.push_back(text);
  engine::Log::Info(text);
}

}  // namespace game
