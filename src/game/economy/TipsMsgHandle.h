// The event-message list: damage, business and milestone messages and their file.
#pragma once

#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class TipsMsgHandle {
 public:
  TipsMsgHandle() = default;
  ~TipsMsgHandle();
  TipsMsgHandle(const TipsMsgHandle&) = delete;
  TipsMsgHandle& operator=(const TipsMsgHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  std::vector<std::shared_ptr<MsgData>> GetMsgDta() const { return {}; }
 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  MainMono* Com = nullptr;
  bool registered_ = false;
};


}  // namespace game
