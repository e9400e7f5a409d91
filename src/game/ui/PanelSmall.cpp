// The small panels: loading cover, tips, guidance, broken-floor reminder, money offer
// and feedback form.
#include <cmath>

#include "engine/core/Log.h"
#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/platform/QuGame.h"
#include "game/resources/ToolsManager.h"
#include "game/ui/PanelAD.h"
#include "game/ui/PanelBrokenTips.h"
#include "game/ui/PanelFeedback.h"
#include "game/ui/PanelGuidance.h"
#include "game/ui/PanelLoading.h"
#include "game/ui/PanelMain.h"
#include "game/ui/PanelMessage.h"
#include "game/ui/PanelTips.h"
#include "game/ui/UIManager.h"

namespace game {

// Loading.

void PanelLoading::OnInit() {
  // The cover stays for 1.1 s. The HUD is shown before the cover is hidden, so there is no moment
  // with neither of them open.
  Delay(1.1f, [] {
    UIManager& ui = UIManager::Instance();
    ui.ShowPanel<PanelMain>(panelLevel::Normal);
    ui.HidePanel<PanelLoading>();
  });
}

// Tips.

void PanelTips::OnInit() { m_txtMessage = Find<engine::Text>("Panel/Window/Text"); }

void PanelTips::SetMessage(const std::string& text) {
  if (engine::Text* t = m_txtMessage.Get()) t->text = text;
  if (!gameObject()) return;
  // Each message hides the panel on its own; an earlier hide is not cancelled.
  ToolsManager::Instance().DelayCall(2.0f, [] {
    if (UIManager::HasInstance()) UIManager::Instance().PausePanel<PanelTips>();
  });
}

std::string PanelTips::message() const {
  const engine::Text* t = m_txtMessage.Get();
  return t ? t->text : std::string();
}

// Guidance.

void PanelGuidance::AddEvent() { MainManager::Instance().RegisterMouseDown(this, &PanelGuidance::OnMouseDown); }

void PanelGuidance::RemoveAtAllImpl() { MainManager::Instance().UnregisterMouseDown(this, &PanelGuidance::OnMouseDown); }

// The first press closes the panel, and the teardown takes the listener off again.
void PanelGuidance::OnMouseDown() { UIManager::Instance().HidePanel<PanelGuidance>(); }

// Broken-floor reminder.

void PanelBrokenTips::OnInit() {
  m_btnClose = Find<engine::Button>("Panel/Window/btnClose");
  m_btnGoFixed = Find<engine::Button>("Panel/Window/btnGoFixed");
}

void PanelBrokenTips::AddEvent() {
  Bind(m_btnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelBrokenTips>();
  });
  Bind(m_btnGoFixed.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    // The handler captures nothing and HidePanel puts off deleting the instance, so it can go on
    // to open the list after closing its own panel. The list goes to the Window layer here, above
    // the layer that UIManager's table gives it.
    UIManager& ui = UIManager::Instance();
    ui.HidePanel<PanelBrokenTips>();
    ui.ShowPanel<PanelMessage>(panelLevel::Window);
  });
}

void PanelBrokenTips::RemoveAtAllImpl() { UnbindAll(); }

// Money offer.

void PanelAD::OnInit() {
  m_btnClose = Find<engine::Button>("Panel/Window/BtnClose");
  m_btnGet = Find<engine::Button>("Panel/Window/BtnGet");
  m_txtMoney = Find<engine::Text>("Panel/Window/GetMoneyTxt");
  const int level = MainManager::Instance().GetLevel();
  // The product is cut to a whole number, and level + 1 makes level 0 pay one full tier and level
  // 3 pay four. It is worked out once per opening, so the label and the payout agree even if the
  // level rises meanwhile.
  m_intMoney = static_cast<std::int32_t>(std::trunc(CommonHandle::ADRevenuePerTier * static_cast<float>(level + 1)));
  if (engine::Text* t = m_txtMoney.Get()) t->text = "x" + std::to_string(m_intMoney);
  // This request goes out as the panel opens and has no callback, so it pays nothing; the money
  // comes only from the request behind the get button.
  QuGame::ShowAd(AdConfigType::open_reward, nullptr, std::string("0+100"));
}

void PanelAD::AddEvent() {
  Bind(m_btnGet.Get(), [this] {
    ToolsManager::Instance().PlayAudio(0);
    // The amount is copied, so the callback carries its own value and does not read the panel.
    // Guard ties the callback to the open panel: once the panel has closed, the payout no longer
    // runs. The money is booked before the panel is hidden.
    const std::int32_t reward = m_intMoney;
    QuGame::ShowAd(AdConfigType::reward, Guard<>(std::function<void()>([reward] {
                     DataManager::Instance().IncomeExpensesMoney(reward);
                     UIManager::Instance().HidePanel<PanelAD>();
                   })),
                   std::string("2+100"));
  });
  Bind(m_btnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelAD>();
  });
}

void PanelAD::RemoveAtAllImpl() { UnbindAll(); }

// Feedback.

void PanelFeedback::OnInit() {
  m_btnSubmit = Find<engine::Button>("window/btnSubmit");
  m_btnCloseBtn = Find<engine::Button>("window/btnClose");
  m_inputTitle = Find<engine::InputField>("window/title");
  m_inputDescription = Find<engine::InputField>("window/description");
}

void PanelFeedback::AddEvent() {
  Bind(m_btnSubmit.Get(), [] {
    QuGame::ShowToast("提交成功");
    UIManager::Instance().HidePanel<PanelFeedback>();
    ToolsManager::Instance().PlayAudio(0);
  });
  Bind(m_btnCloseBtn.Get(), [] {
    // HidePanel leaves the deletion of the instance to a posted step and the lambda uses no
    // member, so the click sound can still follow.
    UIManager::Instance().HidePanel<PanelFeedback>();
    ToolsManager::Instance().PlayAudio(0);
  });
}

void PanelFeedback::RemoveAtAllImpl() { UnbindAll(); }

}  // namespace game
