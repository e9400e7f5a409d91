// The event-message list: creates damage, good-business, bad-business and milestone
// messages from game messages and timers, applies their immediate effect on prosperity,
// drops them when the message panel reports them resolved, and keeps the whole list in
// "msgData.json" so it survives restarts. The HUD and the message panel read the list
// through the hub's GetMsgDta.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "game/core/DelayHandle.h"
#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"
#include "game/economy/MsgData.h"
#include "game/economy/MsgJournal.h"
#include "engine/core/LifeToken.h"

namespace game {

class MainMono;

class TipsMsgHandle {
 public:
  static constexpr const char* kFileName = "msgData";

  TipsMsgHandle() = default;
  ~TipsMsgHandle();
  TipsMsgHandle(const TipsMsgHandle&) = delete;
  TipsMsgHandle& operator=(const TipsMsgHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  // Reads the message file and registers for game steps and messages.
  void Init();
  void RemoveAtAll();

  // The messages in order of creation; the objects are the ones the panel sends back.
  std::vector<std::shared_ptr<MsgData>> GetMsgDta() const { return m_listData; }

  // The milestone prize of floor n, or 0 when n is no milestone.
  static int MilestonePrize(int n);

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  void CheckMilestone(int floor);
  void BeginDelayBegative(const std::shared_ptr<MsgData>& damage);
  void GoodMsg();
  void Append(std::shared_ptr<MsgData> msg);
  void Remove(std::vector<std::shared_ptr<MsgData>>::iterator it);
  bool Holds(const MsgData* msg) const;
  // Records a change of the list in the store's journal, then saves the file once the
  // store has committed it (the file is never ahead of the stored values).
  void Journal(bool add, const MsgData& m);
  void Save();
  void SaveNow();
  void DropSavedJournal();
  void CancelTimers();

  MainMono* Com = nullptr;
  GameStep LastStep = GameStep::Ready;
  GameStep CurStep = GameStep::Ready;
  std::vector<std::shared_ptr<MsgData>> m_listData;
  DelayRef m_DelBegative;
  // Every bad-business check still pending and the good-business timer, so that taking
  // the handler down leaves no call behind that would reach it.
  std::vector<DelayRef> m_pending;
  DelayRef m_delGood;
  bool registered_ = false;
  MsgJournal::State state_;  // of m_listData
  bool saveQueued_ = false;
  engine::LifeToken life_;
  // Journal numbers whose file saves have reached the disk, told by the writer's thread.
  struct Saved {
    std::mutex mutex;
    long long through = 0;
  };
  std::shared_ptr<Saved> saved_ = std::make_shared<Saved>();
};

}  // namespace game
