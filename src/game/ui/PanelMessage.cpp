/*
 * Shows stored event messages as pooled rows and carries out what each row's button does.
 * MainManager holds the messages; the panel keeps only rows that point at them, so a row and its
 * message match by pointer. A click runs through OnItem, which settles money and prosperity with
 * DataManager, drops the row, reports the message through SeedMessage and then calls Fill. Fill
 * reads the stored list again, so it has to come after SeedMessage. Coins and timers outlive the
 * click that started them and are taken back in RemoveAtAllImpl.
 */
#include "game/ui/PanelMessage.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/core/MainManager.h"
#include "game/economy/DataManager.h"
#include "game/economy/MsgData.h"
#include "game/platform/QuGame.h"
#include "game/presentation/ToolsManager.h"
#include "game/ui/PanelAD.h"
#include "game/ui/UIManager.h"
#include "game/core/Texts.h"

namespace game {
namespace {

// The damage title of each disaster kind.
const char* DamageKey(DisType t) {
  switch (t) {
    case DisType::A: return "message.damageA";
    case DisType::B: return "message.damageB";
    case DisType::C: return "message.damageC";
    case DisType::D: return "message.damageD";
  }
  // Reached for a value outside the four kinds; WriteContent then leaves the title blank.
  return nullptr;
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (engine::Text* txt = t.Get()) txt->text = s;
}

// The burst of each coin and its flight time to the counter, in coin order.
constexpr engine::Vector3 kBurst[6] = {{40, 63, 0}, {-40, 63, 0}, {-80, 0, 0}, {-40, -63, 0}, {40, -63, 0}, {80, 0, 0}};
// The longest burst, 0.55, ends before the 0.7 delay in FlyCoins that starts the second leg.
constexpr float kBurstTime[6] = {0.33f, 0.47f, 0.43f, 0.5f, 0.53f, 0.55f};
// The slowest coin starts at 0.7 and lands at 0.7 + 0.8 = 1.5, just before the coins go back to
// the pool at 1.6. Longer times here need a later return there.
constexpr float kFlyTime[6] = {0.3f, 0.45f, 0.5f, 0.6f, 0.72f, 0.8f};

}  // namespace

void PanelMessage::OnInit() {
  m_btnClose = Find<engine::Button>("Panel/Window/BtnClose");
  m_tranContent = FindObj("Panel/Window/ScrollView/Viewport/Content");
  m_tranMoney = FindObj("Panel/MoneyLabel");
  m_txtMoney = Find<engine::Text>("Panel/MoneyLabel/Text");
  m_tranPoint = FindObj("Panel/MoneyLabel/Point");
  m_btnCollectAll = Find<engine::Button>("Panel/Window/BtnCollectAll");
  m_tranEmpty = FindObj("Panel/Window/Empty");
  if (engine::Text* t = m_txtMoney.Get()) t->text = DataManager::Instance().GetStrGold();
  // Comes last because the rows are parented to m_tranContent, and Fill also sets the button and
  // the empty note found above.
  BuildItems();
}

void PanelMessage::AddEvent() {
  Bind(m_btnClose.Get(), [] {
    ToolsManager::Instance().PlayAudio(0);
    UIManager::Instance().HidePanel<PanelMessage>();
  });
  Bind(m_btnCollectAll.Get(), [this] {
    ToolsManager::Instance().PlayAudio(0);
    CollectAll();
  });
  UIManager::Instance().SetMsgNum(static_cast<int>(MainManager::Instance().GetMsgDta().size()));
  // Paired with the unregistration in RemoveAtAllImpl, which must name the same object and method.
  DataManager::Instance().RegisterMoneyChange(this, &PanelMessage::OnMoneyChange);
}

void PanelMessage::OnLanguageImpl() {
  // Rows are rewritten in place from their own message, so bindings and order stay as they are.
  for (MessageItem& item : m_listItem) {
    if (item.data) WriteContent(item);
  }
  if (engine::Text* t = m_txtMoney.Get()) t->text = DataManager::Instance().GetStrGold();
}

void PanelMessage::OnMoneyChange(const std::string& text) {
  if (engine::Text* t = m_txtMoney.Get()) t->text = text;
}

void PanelMessage::BuildItems() { Fill(); }

// Works on a copy, so the stored order is untouched. The partition is stable: stored B1, A1, D1,
// A2 is listed as A1, A2, B1, D1.
std::vector<std::shared_ptr<MsgData>> PanelMessage::Ordered() const {
  std::vector<std::shared_ptr<MsgData>> list = MainManager::Instance().GetMsgDta();
  if (repairsFirst_) {
    std::stable_partition(list.begin(), list.end(), [](const auto& m) { return m->Type == MsgType::MsgA; });
  }
  return list;
}

void PanelMessage::Fill() {
  // The whole stored list, not just the rows on screen: with eight damage rows showing and a
  // reward waiting ninth, the collect-all button still appears.
  m_listData = MainManager::Instance().GetMsgDta();
  for (const std::shared_ptr<MsgData>& data : Ordered()) {
    if (m_listItem.size() >= kShown) break;
    // Messages that already have a row are skipped, so calling Fill again adds no duplicates. New
    // rows go to the end and existing ones are never reordered.
    if (!FindItem(data)) AddItem(data);
  }
  const bool collectable = std::any_of(m_listData.begin(), m_listData.end(), [](const auto& m) {
    return m->Type == MsgType::MsgB || m->Type == MsgType::MsgD;
  });
  if (engine::Button* b = m_btnCollectAll.Get()) b->gameObject().SetActive(collectable);
  if (engine::GameObject* e = m_tranEmpty.Get()) e->SetActive(m_listItem.empty());
}

void PanelMessage::FocusRepairs() {
  // The flag is never cleared, so a second call on the same panel leaves rows and scroll position
  // alone.
  if (repairsFirst_) return;
  repairsFirst_ = true;
  // Fill only appends, so every row has to go first; otherwise damage rows would land below the
  // ones already there.
  for (MessageItem& item : m_listItem) {
    if (item.bound) Unbind(item.btn.Get());
    ToolsManager::Instance().In2Pool(item.pool, item.tran.Get());
  }
  m_listItem.clear();
  Fill();
  if (engine::GameObject* content = m_tranContent.Get()) {
    if (auto* rt = content->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, 0});
  }
}

void PanelMessage::AddItem(const std::shared_ptr<MsgData>& data) {
  engine::GameObject* content = m_tranContent.Get();
  ToolsManager& tools = ToolsManager::Instance();
  MessageItem item;
  item.data = data;
  // Ties two enums together by position: the row pools must follow the message types in the same
  // order, two values further on. Inserting a value into either one would give rows the wrong
  // template.
  item.pool = static_cast<PoolType>(static_cast<int>(data->Type) + 2);
  engine::GameObject* obj = tools.GetObjPool(item.pool, {0, 0, 0}, {0, 0, 0}, content ? &content->transform() : nullptr);
  if (obj) {
    obj->transform().SetLocalPosition({0, 0, 0});
    // Keeps the order on screen equal to the order in m_listItem.
    obj->transform().SetAsLastSibling();
    item.tran = obj;
    auto find = [obj](const char* name) -> engine::GameObject* {
      engine::Transform* t = obj->transform().Find(name);
      return t ? &t->gameObject() : nullptr;
    };
    auto text = [&find](const char* name) -> engine::Text* {
      engine::GameObject* g = find(name);
      return g ? g->GetComponent<engine::Text>() : nullptr;
    };
    if (data->Type == MsgType::MsgA) {
      if (engine::GameObject* g = find("Image")) item.icon = g->GetComponent<engine::Image>();
    }
    item.title = text("Title");
    item.text1 = text("Txt1");
    item.text2 = text("Txt2");
    if (engine::GameObject* g = find("Button")) item.btn = g->GetComponent<engine::Button>();
    WriteContent(item);
  }
  if (engine::Button* b = item.btn.Get()) {
    // Captures the message rather than the row, because rows shift inside m_listItem when an
    // earlier one is erased.
    Bind(b, [this, data] {
      ToolsManager::Instance().PlayAudio(0);
      OnItem(data);
    });
    item.bound = true;
  }
  m_listItem.push_back(std::move(item));
}

// Depends on nothing but item.data, which must not be null, so it serves both new rows and a
// language change. Kinds without a second or first line leave that text untouched.
void PanelMessage::WriteContent(MessageItem& item) {
  const MsgData& d = *item.data;
  const std::string busy = TxFormat("message.prosperity", {DataManager::CountStringGold(d.Busy)});
  const std::string money = DataManager::CountStringGold(d.Money);
  switch (d.Type) {
    case MsgType::MsgA: {
      const char* damage = DamageKey(d.Icon);
      SetText(item.title, damage ? TxFormat(damage, {std::to_string(d.MsgNum1), std::to_string(d.MsgNum2)}) : "");
      SetText(item.text1, busy);
      SetText(item.text2, TxFormat("message.repairCost", {money}));
      const auto& list3 = MainManager::Instance().m_listDisTex3;
      const auto i = static_cast<std::size_t>(d.Icon);
      // The disaster kind is the index into the textures. If the list is too short for it, the
      // icon keeps the picture it has.
      if (engine::Image* img = item.icon.Get(); img && i < list3.size()) img->texture = list3[i];
      break;
    }
    case MsgType::MsgB:
      SetText(item.title, TxFormat("message.good", {std::to_string(d.MsgNum1)}));
      SetText(item.text1, busy);
      SetText(item.text2, TxFormat("message.reward", {money}));
      break;
    case MsgType::MsgC:
      SetText(item.title, TxFormat("message.bad", {std::to_string(d.MsgNum1)}));
      SetText(item.text1, busy);
      break;
    case MsgType::MsgD:
      SetText(item.title, TxFormat("message.milestone", {std::to_string(d.MsgNum1)}));
      SetText(item.text2, TxFormat("message.reward", {money}));
      break;
  }
}

MessageItem* PanelMessage::FindItem(const std::shared_ptr<MsgData>& data) {
  for (MessageItem& item : m_listItem) {
    if (item.data == data) return &item;
  }
  return nullptr;
}

void PanelMessage::OnItem(const std::shared_ptr<MsgData>& data) {
  DataManager& money = DataManager::Instance();
  MainManager& hub = MainManager::Instance();
  MessageItem* item = FindItem(data);
  // Taken now, while the row exists; RemoveItem erases the item this pointer was read from.
  engine::GameObject* from = item && item->btn ? &item->btn->gameObject() : nullptr;
  switch (data->Type) {
    case MsgType::MsgA:
      // The charge comes first because it can be refused. In that case the ad panel opens and the
      // message, its row and the prosperity stay as they were.
      if (!money.IncomeExpensesMoney(-data->Money)) {
        UIManager::Instance().ShowPanel<PanelAD>(panelLevel::Window);
        return;
      }
      // Busy is applied with its sign turned, while good business adds it as it is: a Busy of -30
      // would raise the figure by 30 here.
      money.IncomeExpensesParameter1(-data->Busy);
      RemoveItem(data);
      hub.SeedMessage(MessageType::Fixed, data);
      Fill();
      break;
    case MsgType::MsgB:
      money.IncomeExpensesParameter1(data->Busy);
      money.IncomeExpensesMoney(data->Money);
      // Before RemoveItem, since the coins start from the button's position and the row is about
      // to return to the pool.
      FlyCoins(from);
      RemoveItem(data);
      hub.SeedMessage(MessageType::Good, data);
      Fill();
      break;
    // This case itself neither pays nor removes anything; the row stays until Redeem runs.
    case MsgType::MsgC:
      // A watched video redeems the message even when the panel was closed meanwhile; the
      // list open at that moment (this one or a later one) drops the item.
      QuGame::ShowAd(AdConfigType::redeem, [data] { Redeem(data); }, std::string("2+100"));
      break;
    case MsgType::MsgD:
      money.IncomeExpensesMoney(data->Money);
      FlyCoins(from);
      RemoveItem(data);
      hub.SeedMessage(MessageType::Milestone, data);
      Fill();
      break;
  }
}

void PanelMessage::CollectAll() {
  DataManager& money = DataManager::Instance();
  MainManager& hub = MainManager::Instance();
  // The list as it stood: each collection takes its message out of the stored one.
  const std::vector<std::shared_ptr<MsgData>> stored = hub.GetMsgDta();
  bool any = false;
  for (const std::shared_ptr<MsgData>& data : stored) {
    if (data->Type == MsgType::MsgB) {
      money.IncomeExpensesParameter1(data->Busy);
      money.IncomeExpensesMoney(data->Money);
      // Does nothing for a message beyond the rows on screen, which is collected all the same.
      RemoveItem(data);
      hub.SeedMessage(MessageType::Good, data);
      any = true;
    } else if (data->Type == MsgType::MsgD) {
      money.IncomeExpensesMoney(data->Money);
      RemoveItem(data);
      hub.SeedMessage(MessageType::Milestone, data);
      any = true;
    }
  }
  // One burst of six coins for the whole collection, however many rewards were taken.
  if (any) FlyCoins(m_btnCollectAll ? &m_btnCollectAll->gameObject() : nullptr);
  Fill();
}

void PanelMessage::Redeem(const std::shared_ptr<MsgData>& data) {
  MainManager& hub = MainManager::Instance();
  // Redeemed once: a message that has left the list is not paid again.
  const std::vector<std::shared_ptr<MsgData>> stored = hub.GetMsgDta();
  if (std::find(stored.begin(), stored.end(), data) == stored.end()) return;
  DataManager::Instance().IncomeExpensesParameter1(-data->Busy);
  // The callback can arrive late, so the panel is looked up at this moment and may be absent; the
  // prosperity is restored either way.
  if (UIManager::HasInstance()) {
    if (PanelMessage* open = UIManager::Instance().GetPanel<PanelMessage>()) open->RemoveItem(data);
  }
  hub.SeedMessage(MessageType::Begative, data);
  if (UIManager::HasInstance()) {
    // Looked up again instead of reusing the earlier pointer, so nothing depends on the panel
    // outlasting SeedMessage.
    if (PanelMessage* open = UIManager::Instance().GetPanel<PanelMessage>(); open && open->gameObject()) open->Fill();
  }
}

void PanelMessage::RemoveItem(const std::shared_ptr<MsgData>& data) {
  for (auto it = m_listItem.begin(); it != m_listItem.end(); ++it) {
    if (it->data != data) continue;
    // Unbound before pooling, so the button does not carry this message's action into its next
    // use.
    if (it->bound) Unbind(it->btn.Get());
    if (ToolsManager::HasInstance()) ToolsManager::Instance().In2Pool(it->pool, it->tran.Get());
    m_listItem.erase(it);
    // The erase has invalidated the iterator, and a message has at most one row.
    return;
  }
}

void PanelMessage::FlyCoins(engine::GameObject* from) {
  engine::GameObject* target = m_tranPoint.Get();
  // Only the animation is skipped; the callers credit the money themselves.
  if (!from || !target) return;
  ToolsManager& tools = ToolsManager::Instance();
  engine::Tweens& tweens = engine::Engine::Get().tweens();
  std::vector<engine::GameObjectRef> coins;
  const engine::Vector3 start = from->transform().position();
  for (int i = 0; i < 6; ++i) {
    // Parented to the target, so local position zero is the counter's point itself.
    engine::GameObject* coin = tools.GetObjPool(PoolType::FlyMoney, start, {0, 0, 0}, &target->transform());
    if (!coin) continue;
    coin->transform().SetPosition(start);
    coins.emplace_back(coin);
    m_listPool.emplace_back(coin);
    // The burst is an offset from the start in the target's local space: a first coin at (-300,
    // -500) moves to (-260, -437) in 0.33.
    tweens.LocalMove(coin->transform(), coin->transform().localPosition() + kBurst[i], kBurstTime[i]);
  }
  // Calls the scheduler no longer holds have run; only pending ones are kept.
  std::erase_if(m_listDelay, [](const DelayRef& d) { return d.use_count() == 1; });
  // Captures the coin refs and not the panel; a coin destroyed meanwhile reads as null and is
  // skipped.
  m_listDelay.push_back(Delay(0.7f, [coins] {
    engine::Tweens& tw = engine::Engine::Get().tweens();
    for (std::size_t i = 0; i < coins.size(); ++i) {
      engine::GameObject* c = coins[i].Get();
      if (!c) continue;
      tw.Kill(*c);
      tw.LocalMove(c->transform(), {0, 0, 0}, kFlyTime[i]).OnComplete([] { ToolsManager::Instance().PlayAudio(11); });
    }
  }));
  // Uses the panel, so RemoveAtAllImpl has to cancel it on closing. Taking each coin out of
  // m_listPool keeps the close from pooling it a second time.
  m_listDelay.push_back(Delay(1.6f, [this, coins] {
    for (const engine::GameObjectRef& c : coins) {
      engine::GameObject* g = c.Get();
      if (!g) continue;
      engine::Engine::Get().tweens().Kill(*g);
      ToolsManager::Instance().In2Pool(PoolType::FlyMoney, g);
      std::erase(m_listPool, c);
    }
  }));
}

// Timers are cancelled first, as they would otherwise act on coins already returned. The instance
// checks allow for managers that are gone before the panel, in which case the refs are simply
// dropped.
void PanelMessage::RemoveAtAllImpl() {
  const bool tools = ToolsManager::HasInstance();
  if (tools) {
    for (const DelayRef& d : m_listDelay) ToolsManager::Instance().RemoveDelay(d);
  }
  m_listDelay.clear();
  for (const engine::GameObjectRef& c : m_listPool) {
    engine::GameObject* g = c.Get();
    if (!g || !tools) continue;
    if (engine::Engine* e = engine::Engine::TryGet()) e->tweens().Kill(*g);
    ToolsManager::Instance().In2Pool(PoolType::FlyMoney, g);
  }
  m_listPool.clear();
  if (DataManager::HasInstance()) DataManager::Instance().UnregisterMoneyChange(this, &PanelMessage::OnMoneyChange);
  for (MessageItem& item : m_listItem) {
    if (item.bound) Unbind(item.btn.Get());
    if (tools) ToolsManager::Instance().In2Pool(item.pool, item.tran.Get());
  }
  m_listItem.clear();
  UnbindAll();
}

}  // namespace game
