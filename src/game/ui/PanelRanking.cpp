/*
 * Requests the ranking when the panel is set up and writes the answer into rows. The player's own
 * row and the top three are fixed nodes of the panel, while later places use pooled rows under the
 * scroll content. Each row keeps the record it shows, so a language change can rewrite it without
 * another request.
 */
#include "game/ui/PanelRanking.h"

#include "engine/core/Log.h"
#include "game/economy/DataManager.h"
#include "game/network/MiniGameSingleton.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/UIManager.h"

namespace game {

RankingItem PanelRanking::MakeRow(engine::GameObject* node) const {
  RankingItem row;
  // A missing node gives a row with empty refs, which Write passes over text by text.
  if (!node) return row;
  row.tran = node;
  auto text = [node](const char* name) -> engine::Text* {
    engine::Transform* c = node->transform().Find(name);
    return c ? c->gameObject().GetComponent<engine::Text>() : nullptr;
  };
  row.rank = text("Ranking");
  row.name = text("NickName");
  row.score = text("Score");
  return row;
}

void PanelRanking::OnInit() {
  m_tranContent = FindObj("Panel/Window/ScrollView/Viewport/Content");
  m_btnClose = Find<engine::Button>("Panel/Window/BtnClose");
  // The fixed rows are looked up before the request goes out, so they are ready however soon the
  // answer comes.
  m_rankMy = MakeRow(FindObj("Panel/Window/MySelf"));
  m_rankOne = MakeRow(FindObj("Panel/Window/One"));
  m_rankTwo = MakeRow(FindObj("Panel/Window/Two"));
  m_rankThree = MakeRow(FindObj("Panel/Window/Three"));
  // The gateway drops failed answers itself; the guard drops answers to a closed panel.
  MiniGameSingleton::Instance().RankRequest(
      0, 100, GamePattern::Default, MiniGameSingleton::GetSeason(),
      Guard<const MiniRankBackData&>([this](const MiniRankBackData& d) { RequestCallback(&d); }));
}

void PanelRanking::AddEvent() {
  Bind(m_btnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelRanking>();
  });
}

void PanelRanking::Write(RankingItem& row, const MiniRankUserData& d) {
  // Kept for OnLanguageImpl, which passes this same record back in as d.
  row.data = d;
  row.written = true;
  // Rank 0 is the server's "not ranked" (no score yet).
  if (engine::Text* t = row.rank.Get()) t->text = d.rank > 0 ? std::to_string(d.rank) : "—";
  if (engine::Text* t = row.name.Get()) t->text = d.user_name.value_or("");
  if (engine::Text* t = row.score.Get()) t->text = DataManager::CountStringGold(static_cast<std::int32_t>(d.max_score));
}

// Scores in the new amount form; rows the answer has not written keep their template texts.
void PanelRanking::OnLanguageImpl() {
  for (RankingItem* row : {&m_rankMy, &m_rankOne, &m_rankTwo, &m_rankThree}) {
    if (row->written) Write(*row, row->data);
  }
  // No check of written is needed: pooled rows are filled before they enter the list.
  for (RankingItem& row : m_listItem) Write(row, row.data);
}

void PanelRanking::RequestCallback(const MiniRankBackData* data) {
  if (!data) {
    engine::Log::Info("PanelRanking __RequestCallback Data is null");
    return;
  }
  // A non-zero code leaves the template texts standing.
  if (data->code != 0) {
    engine::Log::Info("PanelRanking __RequestCallback  Data.data is null");
    return;
  }
  const MiniRankGroup& g = data->data;
  // The record always carries an own row; a missing one reads as rank 0 without a name.
  if (g.my_rank.rank != 0 || g.my_rank.user_name) Write(m_rankMy, g.my_rank);
  RankingItem* fixed[] = {&m_rankOne, &m_rankTwo, &m_rankThree};
  engine::GameObject* content = m_tranContent.Get();
  for (std::size_t i = 0; i < g.all_rank.size(); ++i) {
    // Places come from the position in the answer: of five entries, 0 to 2 fill the fixed rows and
    // 3 and 4 get pooled ones.
    if (i < 3) {
      Write(*fixed[i], g.all_rank[i]);
      continue;
    }
    // Without the scroll content the top three are still written.
    if (!content) continue;
    engine::GameObject* obj =
        ToolsManager::Instance().GetObjPool(PoolType::RankingItem, {0, 0, 0}, {0, 0, 0}, &content->transform());
    if (!obj) continue;
    obj->transform().SetLocalPosition({0, 0, 0});
    obj->transform().SetAsLastSibling();
    RankingItem row = MakeRow(obj);
    Write(row, g.all_rank[i]);
    m_listItem.push_back(std::move(row));
  }
}

void PanelRanking::RemoveAtAllImpl() {
  if (ToolsManager::HasInstance()) {
    // Only the pooled rows go back; the fixed ones belong to the panel.
    for (RankingItem& row : m_listItem) ToolsManager::Instance().In2Pool(PoolType::RankingItem, row.tran.Get());
  }
  m_listItem.clear();
  UnbindAll();
}

}  // namespace game
