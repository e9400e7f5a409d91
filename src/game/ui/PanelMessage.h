// The message list: the first eight stored event messages as pooled items, each with its
// action (pay a repair, collect good business, win back lost customers with a video,
// collect a milestone); collected money bursts from the button as six coins that fly to
// the money counter. Window layer from the HUD and the reminder, Normal from the map.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/DelayHandle.h"
#include "game/presentation/PoolType.h"
#include "game/ui/BasePanel.h"

namespace game {

class MsgData;

struct MessageItem {
  std::shared_ptr<MsgData> data;
  PoolType pool = PoolType::MessageItemA;
  engine::GameObjectRef tran;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> title, text1, text2;
  engine::Ref<engine::Button> btn;
  bool bound = false;
};

class PanelMessage final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelMessage";
  PanelMessage() { ABpath("Panel/PanelMessage"); }

  static constexpr std::size_t kShown = 8;
  const std::vector<MessageItem>& items() const { return m_listItem; }
  std::size_t coinsInFlight() const { return m_listPool.size(); }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;
  void OnLanguageImpl() override;

 private:
  void BuildItems();
  void WriteContent(MessageItem& item);
  void OnItem(const std::shared_ptr<MsgData>& data);
  void RemoveItem(const std::shared_ptr<MsgData>& data);
  // The redeem after a watched video; needs no open panel.
  static void Redeem(const std::shared_ptr<MsgData>& data);
  void FlyCoins(engine::GameObject* from);
  void OnMoneyChange(const std::string& text);
  MessageItem* FindItem(const std::shared_ptr<MsgData>& data);

  engine::Ref<engine::Button> m_btnClose;
  engine::GameObjectRef m_tranContent, m_tranMoney, m_tranPoint;
  engine::Ref<engine::Text> m_txtMoney;
  std::vector<std::shared_ptr<MsgData>> m_listData;
  std::vector<MessageItem> m_listItem;
  std::vector<engine::GameObjectRef> m_listPool;
  std::vector<DelayRef> m_listDelay;
};

}  // namespace game
