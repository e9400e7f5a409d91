// The message list: eight stored event messages at a time as pooled items, each with its
// action (pay a repair, collect good business, win back lost customers with a video,
// collect a milestone); collected money bursts from the button as six coins that fly to
// the money counter. A row taken makes room for the next message, so the list never runs
// dry while messages wait; "collect all" takes every reward that needs no video at once,
// and an empty list says so. Opened for repairs (the reminder, the repair sign) it lists
// the damage rows first; the stored list keeps its order. Window layer from the HUD and
// the reminder, Normal from the map.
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
  // Lists the damage rows first, from the top.
  void FocusRepairs();
  bool repairsFirst() const { return repairsFirst_; }
  std::size_t coinsInFlight() const { return m_listPool.size(); }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;
  void OnLanguageImpl() override;

 private:
  void BuildItems();
  // Tops the rows on screen up to kShown with the next messages not shown yet, and shows
  // the empty note and the collect-all button as the list stands.
  void Fill();
  std::vector<std::shared_ptr<MsgData>> Ordered() const;
  void AddItem(const std::shared_ptr<MsgData>& data);
  void CollectAll();
  void WriteContent(MessageItem& item);
  void OnItem(const std::shared_ptr<MsgData>& data);
  void RemoveItem(const std::shared_ptr<MsgData>& data);
  // The redeem after a watched video; needs no open panel.
  static void Redeem(const std::shared_ptr<MsgData>& data);
  void FlyCoins(engine::GameObject* from);
  void OnMoneyChange(const std::string& text);
  MessageItem* FindItem(const std::shared_ptr<MsgData>& data);

  engine::Ref<engine::Button> m_btnClose, m_btnCollectAll;
  engine::GameObjectRef m_tranEmpty;
  bool repairsFirst_ = false;
  engine::GameObjectRef m_tranContent, m_tranMoney, m_tranPoint;
  engine::Ref<engine::Text> m_txtMoney;
  std::vector<std::shared_ptr<MsgData>> m_listData;
  std::vector<MessageItem> m_listItem;
  std::vector<engine::GameObjectRef> m_listPool;
  std::vector<DelayRef> m_listDelay;
};

}  // namespace game
