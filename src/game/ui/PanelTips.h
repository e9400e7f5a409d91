// A short text on the Tips layer that hides itself again 2 s after each message.
#pragma once

#include <string>

#include "game/ui/BasePanel.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"
namespace game {

class PanelTips final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelTips";
  PanelTips() { ABpath("Panel/PanelTips"); }
  void SetMessage(const std::string& text);
  std::string message() const;
 protected:
  void OnInit() override;
  void OnLanguageImpl() override;

 private:
  engine::Ref<engine::Text> m_txtMessage;
  std::string m_message;  // as it was given: Chinese for the game's own tips
};

}  // namespace game
