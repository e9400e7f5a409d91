// The leaderboard (Window layer): the player's own row, the three leading rows in their own
// places and every further row as a pooled list item, filled from the gateway's top 100 of
// the season when the answer arrives. An answer after the panel closed is dropped.
#pragma once

#include <vector>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/network/NetRecords.h"
#include "game/presentation/PoolType.h"
#include "game/ui/BasePanel.h"

namespace game {

struct RankingItem {
  MiniRankUserData data;
  PoolType pool = PoolType::RankingItem;
  engine::GameObjectRef tran;
  engine::Ref<engine::Text> rank, name, score;
  bool written = false;  // an answer has filled the row
};

class PanelRanking final : public BasePanel {
 public:
  static constexpr const char* kClassName = "PanelRanking";
  PanelRanking() { ABpath("Panel/PanelRanking"); }

  // The answer handling, also reached by tests with a made-up answer; none = no answer.
  void RequestCallback(const MiniRankBackData* data);
  const std::vector<RankingItem>& items() const { return m_listItem; }
  const RankingItem& myRow() const { return m_rankMy; }
  const RankingItem& topRow(int i) const { return i == 0 ? m_rankOne : i == 1 ? m_rankTwo : m_rankThree; }

 protected:
  void OnInit() override;
  void AddEvent() override;
  void RemoveAtAllImpl() override;
  void OnLanguageImpl() override;

 private:
  RankingItem MakeRow(engine::GameObject* node) const;
  static void Write(RankingItem& row, const MiniRankUserData& d);

  engine::GameObjectRef m_tranContent;
  engine::Ref<engine::Button> m_btnClose;
  RankingItem m_rankMy, m_rankOne, m_rankTwo, m_rankThree;
  std::vector<RankingItem> m_listItem;
};

}  // namespace game
