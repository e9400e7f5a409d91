/*
 * Shows the shop's three worker cards and three upgrade cards, sells their levels and keeps the
 * labels in step with money, level and language. OnInit finds the nodes, builds one item per card
 * and binds its button to BuyPerson or BuyScience. A purchase goes through BuyLevel, which takes
 * the price cached in the item and raises the level in the key-value store. MainManager is then
 * told the new level, and Refresh reads the store again and caches the next price. The store holds
 * the levels; the items hold only widgets, key and price.
 */
#include "game/ui/PanelShop.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/ui/PressCatcher.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelAD.h"
#include "game/ui/UIManager.h"
#include "game/core/Texts.h"

namespace game {
namespace {

std::string OneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Gives null when the child or its Text is missing. The item then keeps an empty ref, and Refresh
// leaves that label out.
engine::Text* TextUnder(engine::Transform& t, const char* name) {
  engine::Transform* c = t.Find(name);
  return c ? c->gameObject().GetComponent<engine::Text>() : nullptr;
}

int StoredLevel(const std::string& key) { return engine::Engine::Get().store().GetInt(key); }

// Pays for the next level of key and stores it: the new level, or nothing when the money is
// short (then the refusal sounds and the ad offer opens).
std::optional<int> BuyLevel(const std::string& key, std::int32_t price) {
  // Payment comes first: a refused expense returns before the store is touched, so the level never
  // rises unpaid.
  if (!DataManager::Instance().IncomeExpensesMoney(-price)) {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().ShowPanel<PanelAD>(panelLevel::Window);
    return std::nullopt;
  }
  const int level = StoredLevel(key) + 1;
  engine::Engine::Get().store().SetInt(key, level);
  return level;
}

}  // namespace

// A worker walks (1 + 0.1 × level) times the default speed: ten percent per level.
std::string PanelShop::PersonSpeedText(int level) { return TxFormat("shop.speed", {std::to_string(level * 10)}); }
// Ten bricks plus one per level, capped at 30: level 5 shows 15, and from level 20 on the label
// stays at 30.
std::string PanelShop::PersonBrickText(int level) {
  return TxFormat("shop.bricks", {std::to_string(std::min(30, level + 10))});
}
// One percent per level with one decimal, so level 3 reads "+3.0%".
std::string PanelShop::ScienceBufferText(int level) { return "+" + OneDecimal(level) + "%"; }

void PanelShop::OnInit() {
  m_btnClose = Find<engine::Button>("Panel/BtnClose");
  m_tranGuidance = FindObj("Panel/Guidance");
  m_txtMoney = Find<engine::Text>("Panel/MoneyLabel/Text");
  const char* persons[][2] = {{"Panel/Recruit/BtnPersonA", "PersonA"},
                              {"Panel/Recruit/BtnPersonB", "PersonB"},
                              {"Panel/Recruit/BtnPersonC", "PersonC"}};
  for (const auto& [path, key] : persons) {
    PersonItem item;
    // The key doubles as the store entry for the level and as the name MainManager gets after a
    // purchase, so renaming it would lose saved levels.
    item.KeyName = key;
    if (engine::GameObject* node = FindObj(path)) {
      engine::Transform& t = node->transform();
      const auto text = [&t](const char* name) { return TextUnder(t, name); };
      item.Btn = node->GetComponent<engine::Button>();
      item.Level = text("Level");
      item.Speed = text("Speed");
      item.Brick = text("Brick");
      item.Money = text("TxtMoney");
      if (engine::Transform* lock = t.Find("Lock")) item.Lock = &lock->gameObject();
    }
    // Pushed even when the node was not found, so the list keeps its order and length; such an
    // item just has no widgets to press or fill.
    m_listPerson.push_back(std::move(item));
  }
  const char* sciences[][2] = {{"Panel/Science/BtnSkillsA", "StairsSpeed"},
                               {"Panel/Science/BtnSkillsB", "Defense"},
                               {"Panel/Science/BtnSkillsC", "Earnings"}};
  for (const auto& [path, key] : sciences) {
    ScienceItem item;
    item.KeyName = key;
    if (engine::GameObject* node = FindObj(path)) {
      engine::Transform& t = node->transform();
      const auto text = [&t](const char* name) { return TextUnder(t, name); };
      // On upgrade cards the button is a child of the card and the price is its caption; on worker
      // cards the card itself is the button.
      if (engine::Transform* b = t.Find("BtnBuy")) item.Btn = b->gameObject().GetComponent<engine::Button>();
      item.Level = text("Level");
      item.Buffer = text("Text");
      item.Money = text("BtnBuy/Text");
    }
    m_listScience.push_back(std::move(item));
  }
  // Binding waits until the lists are complete. The handlers capture an index rather than a
  // reference, which growth of the vector could have left dangling.
  for (std::size_t i = 0; i < m_listPerson.size(); ++i) {
    Bind(m_listPerson[i].Btn.Get(), [this, i] { BuyPerson(i); });
    Refresh(m_listPerson[i]);
  }
  for (std::size_t i = 0; i < m_listScience.size(); ++i) {
    Bind(m_listScience[i].Btn.Get(), [this, i] { BuyScience(i); });
    Refresh(m_listScience[i]);
  }
  if (engine::Text* t = m_txtMoney.Get()) t->text = DataManager::Instance().GetStrGold();

  engine::KeyValueStore& store = engine::Engine::Get().store();
  // Hidden first whatever state the panel was loaded in, so only the branch below can bring it up.
  if (engine::GameObject* hint = m_tranGuidance.Get()) hint->SetActive(false);
  if (store.GetInt("Guidance") == 0) {
    // Marked as seen before the player reacts: closing the shop without touching the hint still
    // counts, and it does not return at the next opening.
    store.SetInt("Guidance", 1);
    if (engine::GameObject* hint = m_tranGuidance.Get()) {
      hint->SetActive(true);
      // The hint takes the touch that hides it; the card under it is not pressed by it.
      BindPress(hint->GetComponent<engine::PressCatcher>(), [this] { OnHintPressed(); });
    }
    hintShown_ = true;
    MainManager::Instance().CloseArrow();
  }
}

void PanelShop::AddEvent() {
  Bind(m_btnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelShop>();
  });
  // Registered with this as its key, so RemoveAtAllImpl has to unregister the same pair before the
  // panel is destroyed.
  DataManager::Instance().RegisterMoneyChange(this, &PanelShop::OnMoneyChange);
}

void PanelShop::RemoveAtAllImpl() {
  UnbindAll();
  // The check keeps teardown from reaching for a DataManager that no longer exists.
  if (DataManager::HasInstance()) DataManager::Instance().UnregisterMoneyChange(this, &PanelShop::OnMoneyChange);
}

// Labels are stored as finished text, so a language change has to rebuild each one, the money
// amount included.
void PanelShop::OnLanguageImpl() {
  for (PersonItem& item : m_listPerson) Refresh(item);
  for (ScienceItem& item : m_listScience) Refresh(item);
  if (engine::Text* t = m_txtMoney.Get()) t->text = DataManager::Instance().GetStrGold();
}

void PanelShop::OnMoneyChange(const std::string& text) {
  if (engine::Text* t = m_txtMoney.Get()) t->text = text;
}

void PanelShop::OnHintPressed() {
  if (engine::GameObject* hint = m_tranGuidance.Get()) hint->SetActive(false);
}

void PanelShop::Refresh(PersonItem& item) {
  const int level = StoredLevel(item.KeyName);
  // The cached price is the one the next press pays, so it must be renewed whenever the level
  // changes. Level 0 costs 500, level 1 costs 2500.
  item.expMoney = PersonPrice(level);
  if (engine::Text* t = item.Level.Get()) t->text = TxFormat("shop.level", {std::to_string(level)});
  if (engine::Text* t = item.Speed.Get()) t->text = PersonSpeedText(level);
  if (engine::Text* t = item.Brick.Get()) t->text = PersonBrickText(level);
  if (engine::Text* t = item.Money.Get()) t->text = DataManager::CountStringGold(item.expMoney);
  // Level 0 means not hired yet: the lock covers the card until the first purchase raises the
  // level to 1.
  if (engine::GameObject* lock = item.Lock.Get()) lock->SetActive(level <= 0);
}

void PanelShop::Refresh(ScienceItem& item) {
  const int level = StoredLevel(item.KeyName);
  // Starts at 1000 and grows by 1000 per level, so going from level 2 to 3 costs 3000.
  item.expMoney = SciencePrice(level);
  if (engine::Text* t = item.Level.Get()) t->text = TxFormat("shop.level", {std::to_string(level)});
  if (engine::Text* t = item.Buffer.Get()) t->text = ScienceBufferText(level);
  if (engine::Text* t = item.Money.Get()) t->text = DataManager::CountStringGold(item.expMoney);
}

void PanelShop::BuyPerson(std::size_t index) {
  PersonItem& item = m_listPerson[index];
  // On refusal BuyLevel has already played the sound and opened the offer, so the card stays as it
  // was.
  const std::optional<int> level = BuyLevel(item.KeyName, item.expMoney);
  if (!level) return;
  MainManager::Instance().RefreshAIData(item.KeyName, *level);
  Refresh(item);
  ToolsManager::Instance().PlayAudio(9);
}

void PanelShop::BuyScience(std::size_t index) {
  ScienceItem& item = m_listScience[index];
  const std::optional<int> level = BuyLevel(item.KeyName, item.expMoney);
  if (!level) return;
  MainManager::Instance().CountScience(item.KeyName, *level);
  // Runs after the store was written, since it takes level and next price from there; without it
  // the next press would pay the old price.
  Refresh(item);
  ToolsManager::Instance().PlayAudio(9);
}

}  // namespace game
