/*
 * Turns game messages and timers into entries of the message list and makes each change durable in
 * two steps. Append and Remove write a journal entry to the store, alter m_listData and ask for a
 * save; the file is written from a snapshot only after the store has committed. Init goes the
 * other way: it reads the file, replays the entries it lacks and rebuilds state_, which must
 * follow m_listData exactly from then on. Finished saves are reported from the writer's thread
 * through the mutex-guarded saved_, and the entries they cover are then dropped.
 */
#include "game/economy/TipsMsgHandle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/CommonHandle.h"
#include "game/core/GameStats.h"
#include "game/economy/DataManager.h"
#include "game/economy/JsonDataManager.h"
#include "game/presentation/ToolsManager.h"

namespace game {

TipsMsgHandle::~TipsMsgHandle() { RemoveAtAll(); }

void TipsMsgHandle::Init() {
  m_listData.clear();
  std::vector<MsgData> list;
  if (auto stored = JsonDataManager::Instance().ReadJsonData<JsonMsgData>(kFileName)) list = std::move(stored->list);
  // Changes the stored values already hold but the file does not (a kill came between).
  engine::KeyValueStore& store = engine::Engine::Get().store();
  std::vector<MsgJournal::Entry> entries;
  for (const auto& e : store.Journal(kFileName)) {
    if (auto parsed = MsgJournal::Parse(e.text)) entries.push_back(*parsed);
  }
  // An empty result means the journal does not fit the file, while 0 means it fits and nothing was
  // lacking; the two are told apart below.
  const std::optional<int> applied = MsgJournal::Replay(list, entries);
  if (!applied) {
    engine::Log::Warning("the message file matches none of its journal; keeping the file as it is");
  } else if (*applied > 0) {
    engine::Log::Info("the message file lacked " + std::to_string(*applied) + " changes; taken from the journal");
  }
  m_listData.reserve(list.size());
  for (const MsgData& m : list) m_listData.push_back(std::make_shared<MsgData>(m));
  state_ = MsgJournal::StateOf(list);
  // Replayed changes are not in the file yet, so it is saved again and the journal stays until
  // that save lands. With nothing applied, the entries are of no further use and are dropped up to
  // the newest number.
  if (applied && *applied > 0) {
    Save();
  } else {
    store.JournalDropThrough(kFileName, store.journalSeq());
  }
  MainManager& hub = MainManager::Instance();
  hub.RegisterGameStep(this, &TipsMsgHandle::OnGameStep);
  hub.RegisterGameMessage(this, &TipsMsgHandle::OnGameMessage);
  hub.RegisterOneSecond(this, &TipsMsgHandle::DropSavedJournal);
  registered_ = true;
}

void TipsMsgHandle::RemoveAtAll() {
  CancelTimers();
  // Flush waits for the queued saves, so saved_ is up to date when the journal is trimmed. A save
  // still waiting for a commit is not covered; its entries stay and are replayed at the next
  // start.
  if (registered_ && engine::Engine::TryGet()) {
    // What has reached the file needs no journal at the next start.
    JsonDataManager::Instance().Flush();
    DropSavedJournal();
  }
  if (!registered_ || !MainManager::HasInstance()) return;
  MainManager& hub = MainManager::Instance();
  hub.UnregisterGameStep(this, &TipsMsgHandle::OnGameStep);
  hub.UnregisterGameMessage(this, &TipsMsgHandle::OnGameMessage);
  hub.UnregisterOneSecond(this, &TipsMsgHandle::DropSavedJournal);
  registered_ = false;
}

// m_DelBegative is also in m_pending, so it needs only a reset here.
void TipsMsgHandle::CancelTimers() {
  if (ToolsManager::HasInstance()) {
    ToolsManager& tools = ToolsManager::Instance();
    for (const DelayRef& d : m_pending) tools.RemoveDelay(d);
    tools.RemoveDelay(m_delGood);
  }
  m_pending.clear();
  m_delGood.reset();
  m_DelBegative.reset();
}

// The table wins over the rule for hundreds, and its two arrays must run in parallel. A floor
// outside it pays 100000 per full hundred: 300 gives 300000, 350 gives 0.
int TipsMsgHandle::MilestonePrize(int n) {
  for (std::size_t i = 0; i < CommonHandle::FloorPanelTexure.size(); ++i) {
    if (CommonHandle::FloorPanelTexure[i] == n) return CommonHandle::FloorPanelMoney[i];
  }
  if (n > 0 && n % 100 == 0) return (n / 100) * 100000;
  return 0;
}

void TipsMsgHandle::OnGameStep(GameStep step) {
  CurStep = step;
  if (step != GameStep::Start) return;
  // GoodMsg re-arms itself, so a second Start without this removal would leave two chains of
  // timers running.
  ToolsManager::Instance().RemoveDelay(m_delGood);
  m_delGood = ToolsManager::Instance().DelayCall(static_cast<float>(CommonHandle::GoodDelayTime), life_.Guard([this] { GoodMsg(); }));
}

void TipsMsgHandle::OnGameMessage(MessageType type, MessagePtr msg) {
  switch (type) {
    case MessageType::Broken:
      if (auto damage = std::dynamic_pointer_cast<MsgData>(msg)) {
        Append(damage);
        DataManager::Instance().IncomeExpensesParameter1(damage->Busy);
        BeginDelayBegative(damage);
      }
      break;
    case MessageType::Fixed:
    case MessageType::Good:
    case MessageType::Begative:
    case MessageType::Milestone: {
      // Matched by address, not content: two messages with equal values stay distinct, and a null
      // or unknown object removes nothing.
      const MessageBase* target = msg.get();
      const auto it = std::find_if(m_listData.begin(), m_listData.end(),
                                   [target](const std::shared_ptr<MsgData>& m) { return m.get() == target; });
      if (target && it != m_listData.end()) Remove(it);
      break;
    }
    case MessageType::Upgread:
      if (msg) CheckMilestone(msg->num);
      break;
    case MessageType::UpgreadTen:
      if (msg) {
        // Ten floors arrive as one message carrying the last of them: num 20 checks 11 to 20.
        for (int n = msg->num - 9; n <= msg->num; ++n) CheckMilestone(n);
      }
      break;
    default:
      break;
  }
  UiMessage count;
  count.num = static_cast<std::int32_t>(m_listData.size());
  MainManager::Instance().SeedUi(UiMessageType::MessageCount, count);
}

void TipsMsgHandle::CheckMilestone(int floor) {
  const int prize = MilestonePrize(floor);
  if (prize == 0) return;
  auto m = std::make_shared<MsgData>();
  m->Type = MsgType::MsgD;
  m->MsgNum1 = floor;
  m->Money = prize;
  Append(std::move(m));
}

void TipsMsgHandle::BeginDelayBegative(const std::shared_ptr<MsgData>& damage) {
  // Both held weakly: the scheduler owns the pending call, the list owns the message.
  const std::weak_ptr<MsgData> weak = damage;
  // The call must take its own handle out of m_pending, but that handle exists only after
  // DelayCall returns. This slot is filled afterwards, and weakly, so that the call does not keep
  // itself alive.
  auto me = std::make_shared<std::weak_ptr<strDelay>>();
  m_DelBegative = ToolsManager::Instance().DelayCall(static_cast<float>(CommonHandle::BegativeDelayTime), [this, alive = life_.watch(), weak, me] {
    if (!alive) return;
    if (const DelayRef self = me->lock()) std::erase(m_pending, self);
    const std::shared_ptr<MsgData> m = weak.lock();
    // A resolved message may still be alive in other hands, so being in the list is what counts.
    if (!m || !Holds(m.get())) return;
    auto bad = std::make_shared<MsgData>();
    bad->Type = MsgType::MsgC;
    // With a Busy of -5 the new message shows 5 and carries -5, which is applied to prosperity a
    // second time.
    bad->MsgNum1 = -m->Busy;
    bad->Busy = m->Busy;
    Append(bad);
    DataManager::Instance().IncomeExpensesParameter1(bad->Busy);
  });
  *me = m_DelBegative;
  m_pending.push_back(m_DelBegative);
}

void TipsMsgHandle::GoodMsg() {
  const int broken = engine::Engine::Get().store().GetInt("BrokenLevel");
  // With level 12 and BrokenLevel 4, d is 8 and the message offers 8 prosperity and 8 times
  // GoodMoney. A d of 1 or less makes no message.
  const int d = MainManager::Instance().GetLevel() - broken;
  if (d > 1) {
    auto good = std::make_shared<MsgData>();
    good->Type = MsgType::MsgB;
    good->MsgNum1 = d;
    good->Busy = d;
    good->Money = CommonHandle::GoodMoney * d;
    Append(std::move(good));
  } else if (broken > 0) {
    MainManager& hub = MainManager::Instance();
    hub.SeedUi(UiMessageType::OpenPanel, UiMessage("PanelBrokenTips"));
    hub.SwitchFixed(true);
    UiMessage animate;
    animate.on = true;
    hub.SeedUi(UiMessageType::MessageAnimation, animate);
  }
  m_delGood = ToolsManager::Instance().DelayCall(static_cast<float>(CommonHandle::GoodDelayTime), life_.Guard([this] { GoodMsg(); }));
}

void TipsMsgHandle::Append(std::shared_ptr<MsgData> msg) {
  ++GameStats::Get().messagesByKind[MsgKindName(msg->Type)];
  // The journal comes before the push, which moves msg away.
  Journal(true, *msg);
  m_listData.push_back(std::move(msg));
  Save();
}

void TipsMsgHandle::Remove(std::vector<std::shared_ptr<MsgData>>::iterator it) {
  Journal(false, **it);
  m_listData.erase(it);
  Save();
}

// Must run exactly once for each list change, since the entry records the hash sum and count after
// it. A missed call would make later entries disagree with the file.
void TipsMsgHandle::Journal(bool add, const MsgData& m) {
  DropSavedJournal();
  state_ = add ? MsgJournal::Added(state_, m) : MsgJournal::Removed(state_, m);
  MsgJournal::Entry e;
  e.add = add;
  e.msg = m;
  e.after = state_;
  engine::Engine::Get().store().JournalAppend(kFileName, MsgJournal::Format(e));
}

void TipsMsgHandle::DropSavedJournal() {
  long long through = 0;
  {
    // The number is copied out so that the lock is not held during the store call; 0 means no save
    // has finished yet.
    std::lock_guard lock(saved_->mutex);
    through = saved_->through;
  }
  if (through > 0) engine::Engine::Get().store().JournalDropThrough(kFileName, through);
}

bool TipsMsgHandle::Holds(const MsgData* msg) const {
  return std::any_of(m_listData.begin(), m_listData.end(),
                     [msg](const std::shared_ptr<MsgData>& m) { return m.get() == msg; });
}

void TipsMsgHandle::Save() {
  // One save waits at a time; it takes the list as it is when the store has committed.
  if (saveQueued_) return;
  saveQueued_ = true;
  engine::Engine::Get().store().AfterCommit([alive = life_.watch(), this] {
    if (!alive) return;
    // Cleared before the snapshot, so a later change queues a save of its own. Three appends
    // before one commit share a single save.
    saveQueued_ = false;
    SaveNow();
  });
}

void TipsMsgHandle::SaveNow() {
  JsonMsgData snapshot;
  snapshot.list.reserve(m_listData.size());
  for (const auto& m : m_listData) snapshot.list.push_back(*m);
  // The journal entries this snapshot holds can go once it is on disk.
  const long long seq = engine::Engine::Get().store().journalSeq();
  // Runs on the writer's thread and may outlive the handler, so it holds saved_ and not this. A
  // failed save leaves the number alone, which keeps the journal entries for the next start.
  JsonDataManager::Instance().SaveByJson(std::move(snapshot), kFileName, [saved = saved_, seq](bool ok) {
    if (!ok) return;
    std::lock_guard lock(saved->mutex);
    saved->through = std::max(saved->through, seq);
  });
}

}  // namespace game
