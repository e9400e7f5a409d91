// The feedback form (Tips layer): a title and a description; submitting thanks the player
// once something is written, and asks for the text while both fields are blank.
#pragma once

#include "game/ui/BasePanel.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
namespace game {

class PanelFeedback final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelFeedback";
  PanelFeedback() { ABpath("Panel/PanelFeedback"); }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;

 private:
  bool HasText() const;

  engine::Ref<engine::Button> m_btnSubmit, m_btnCloseBtn;
  engine::Ref<engine::InputField> m_inputTitle, m_inputDescription;
};

}  // namespace game
