/*
 * Offers money for a watched video. Opening works out the reward from the current level, shows it
 * and requests an open_reward ad without a callback. The get button requests the reward ad with a
 * callback that pays and then hides the panel; the close button hides it without paying.
 */
#include "game/ui/PanelAD.h"

#include <cmath>

#include "game/core/CommonHandle.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/platform/QuGame.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/UIManager.h"

namespace game {

void PanelAD::OnInit() {
  m_btnClose = Find<engine::Button>("Panel/Window/BtnClose");
  m_btnGet = Find<engine::Button>("Panel/Window/BtnGet");
  m_txtMoney = Find<engine::Text>("Panel/Window/GetMoneyTxt");
  const int level = MainManager::Instance().GetLevel();
  // Level 0 is worth one ADRevenuePerTier and level 4 five; a fraction is cut off toward zero.
  m_intMoney = static_cast<std::int32_t>(std::trunc(CommonHandle::ADRevenuePerTier * static_cast<float>(level + 1)));
  if (engine::Text* t = m_txtMoney.Get()) t->text = "x" + DataManager::CountStringGold(m_intMoney);
  QuGame::ShowAd(AdConfigType::open_reward, nullptr, std::string("0+100"));
}

void PanelAD::AddEvent() {
  Bind(m_btnGet.Get(), [this] {
    ToolsManager::Instance().PlayAudio(0);
    // Copied out so that the callback need not read the panel, which may be gone when the video
    // ends.
    const std::int32_t reward = m_intMoney;
    // A watched video pays even when the offer was closed meanwhile; only the closing
    // belongs to this opening.
    std::function<void()> close = Guard<>(std::function<void()>([] { UIManager::Instance().HidePanel<PanelAD>(); }));
    QuGame::ShowAd(AdConfigType::reward,
                   [reward, close] {
                     DataManager::Instance().IncomeExpensesMoney(reward);
                     close();
                   },
                   std::string("2+100"));
  });
  Bind(m_btnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelAD>();
  });
}

void PanelAD::RemoveAtAllImpl() { UnbindAll(); }

}  // namespace game
