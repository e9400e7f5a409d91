// The hired workers: creates them from the stored worker levels when the game starts or the
// shop hires one, lifts them with new floors and wakes those held by a broken tower once it
// has been repaired.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/characters/CharacterAI.h"
#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"
#include "engine/core/LifeToken.h"

namespace game {

class MainMono;

class AIHandle {
 public:
  static constexpr const char* kKeys[3] = {"PersonA", "PersonB", "PersonC"};

  AIHandle() = default;
  ~AIHandle();
  AIHandle(const AIHandle&) = delete;
  AIHandle& operator=(const AIHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  // A worker's new level from the shop; level 1 of an unknown key hires the worker.
  void RefreshAIData(const std::string& keyName, int level);
  // The worker of a key, or nullptr.
  CharacterAI* GetAI(const std::string& keyName) const;
  std::size_t Count() const { return m_listAI.size(); }

 private:
  void OnGameStep(GameStep step);
  void OnGameMessage(MessageType type, MessagePtr msg);
  void InitAI();
  void CreateAI(const std::string& keyName);
  void WakeUpAI();
  void UpgreadFloor(int level);
  // With --debug, after the frame's moves: the workers' order lines face the camera.
  void FaceLabels();

  MainMono* Com = nullptr;
  bool registered_ = false;
  GameStep LastStep = GameStep::Ready;
  GameStep CurStep = GameStep::Ready;
  std::map<std::string, std::unique_ptr<CharacterAI>> m_listAI;
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
