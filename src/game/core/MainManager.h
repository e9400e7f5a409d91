// The hub of the game: carries the ten events every handler meets through, keeps the game
// state and step, and forwards the few queries other code may make of a handler (tower
// level, next free brick, a climb) to the handlers the session hands it.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/Services.h"
#include "engine/core/Event.h"
#include "engine/resources/Assets.h"
#include "engine/math/Vector.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameTypes.h"
#include "game/core/HubHandlers.h"
#include "game/core/InMapParent.h"

namespace game {

class MainMono;

using MessagePtr = std::shared_ptr<MessageBase>;

class MainManager : public Service<MainManager> {
 public:
  // Takes the handlers down before the hub they unregister from (the store calls it).
  void Dispose();

  MainManager();
  ~MainManager();
  MainManager(const MainManager&) = delete;
  MainManager& operator=(const MainManager&) = delete;

  void Init();
  void SetComponent(MainMono* com) { Com = com; }
  // The handlers Init creates and the queries below reach; none outside a session.
  void SetHandlers(HubHandlers* handlers) { handlers_ = handlers; }
  MainMono* GetCom() const { return Com; }

  // Register and unregister, one pair per event; a callback is (receiver, member function).
  // Before Init they do nothing; registering twice keeps one entry.
#define SKYPERCH_HUB_EVENT(Name, ...)                                                     \
  template <typename D, typename T>                                                       \
  void Register##Name(D* receiver, void (T::*method)(__VA_ARGS__)) {                      \
    if (initialized_) m_##Name##Event.Add(receiver, method);                              \
  }                                                                                       \
  template <typename D, typename T>                                                       \
  void Unregister##Name(D* receiver, void (T::*method)(__VA_ARGS__)) {                    \
    if (initialized_) m_##Name##Event.Remove(receiver, method);                           \
  }                                                                                       \
  void Register##Name(const engine::CallbackKey& key, std::function<void(__VA_ARGS__)> fn) { \
    if (initialized_) m_##Name##Event.Add(key, std::move(fn));                            \
  }                                                                                       \
  void Unregister##Name(const engine::CallbackKey& key) {                                 \
    if (initialized_) m_##Name##Event.Remove(key);                                        \
  }
  SKYPERCH_HUB_EVENT(Update)
  SKYPERCH_HUB_EVENT(FixedUpdate)
  SKYPERCH_HUB_EVENT(LateUpdate)
  SKYPERCH_HUB_EVENT(EFSwitch, bool)
  SKYPERCH_HUB_EVENT(OneSecond)
  SKYPERCH_HUB_EVENT(FixedTime)
  SKYPERCH_HUB_EVENT(GameState, GameState)
  SKYPERCH_HUB_EVENT(GameStep, GameStep)
  SKYPERCH_HUB_EVENT(GameMessage, MessageType, MessagePtr)
  SKYPERCH_HUB_EVENT(MouseDown)
#undef SKYPERCH_HUB_EVENT

  // Raises: each calls the listeners as the list stood when the raise began. A listener
  // that throws ends the raise; the frame driver's caller logs it.
  void InvokeUpdate() { m_UpdateEvent.Raise(); }
  void InvokeFixedUpdate() { m_FixedUpdateEvent.Raise(); }
  void InvokeLateUpdate() { m_LateUpdateEvent.Raise(); }
  void InvokeOneSecond() { m_OneSecondEvent.Raise(); }
  void InvokeFixedTime() { m_FixedTimeEvent.Raise(); }
  void InvokeEFSwitch(bool bo) { m_EFSwitchEvent.Raise(bo); }
  void InvokeGameState(GameState state) { m_GameStateEvent.Raise(state); }
  void InvokeGameStep(GameStep step) { m_GameStepEvent.Raise(step); }
  void SeedMessage(MessageType type, MessagePtr msg = nullptr) { m_GameMessageEvent.Raise(type, std::move(msg)); }
  void InvokeMouseDown() { m_MouseDownEvent.Raise(); }
  // Announces to the interface; before Init it does nothing, like the events above.
  void SeedUi(UiMessageType type, const UiMessage& msg = {}) { m_UiMessageEvent.Raise(type, msg); }
  void RegisterUiMessage(const engine::CallbackKey& key, std::function<void(UiMessageType, const UiMessage&)> fn) {
    if (initialized_) m_UiMessageEvent.Add(key, std::move(fn));
  }
  void UnregisterUiMessage(const engine::CallbackKey& key) {
    if (initialized_) m_UiMessageEvent.Remove(key);
  }

  // The setters raise their event whether or not the value changed.
  GameState GetGameState() const { return myGameState; }
  void SetGameState(GameState s);
  GameStep GetGameStep() const { return myStep; }
  void SetGameStep(GameStep s);

  void EnterGame();
  void ExitGame();
  void EnterNext() {}
  void RestartGame() {}
  void RemoveAtAll();

  // Queries and commands forwarded to the handlers that own them.
  int GetLevel() const;
  // The next free slot of the floor under construction, or nullptr.
  const BrickData* GetEmptyBrick() const;
  void TriBrick(engine::GameObject* PlayerBirck, engine::GameObject* floorBrick);
  void InStairs(CharacterBase* chara, bool GoUp, bool superSpeed, std::function<void()> complete = nullptr);
  int RarningsCount(int curLevel) const;
  void CountScience(const std::string& keyName, int level);
  // The run's changing tuning values, kept by the map and the floor; their start values
  // until those exist.
  float StairsTime() const;
  float DefenseScale() const;
  float EarningsScale() const;
  engine::Vector3 GetBrickPointPos() const;
  engine::Vector3 GetFloorStairsPos() const;
  engine::Vector3 GetFloorRoofPos() const;
  // The map's scenery (its trees), nullptr before the map is built.
  engine::GameObject* GetMapObject() const;
  void SetParent2Map(InMapParent type, engine::Transform* tran);
  void SwitchFixed(bool bo);
  void RefreshTenFloor();
  void RefreshAIData(const std::string& keyName, int level);
  std::vector<std::shared_ptr<MsgData>> GetMsgDta() const;
  void PlayerMove(engine::Vector3 v3);
  CharacterBase* GetPlayer() const;
  void CloseArrow();
  bool isShake() const { return true; }

  // Resource-pack folders for this platform; no path on an unknown platform.
  std::optional<std::string> GetReadPersistentABPath() const;
  std::optional<std::string> GetABReadPersistentPath() const;
  std::optional<std::string> GetWritePersistentABPath() const;
  std::optional<std::string> GetReadStreamingABPath() const;

  // The handlers, in creation order (nullptr without them).
  MousePosHandle* GetMousePosHandle() const { return handlers_ ? handlers_->GetMousePosHandle() : nullptr; }
  CustomsHandle* GetCustomsHandle() const { return handlers_ ? handlers_->GetCustomsHandle() : nullptr; }
  PlayerHandle* GetPlayerHandle() const { return handlers_ ? handlers_->GetPlayerHandle() : nullptr; }
  MapHandle* GetMapHandle() const { return handlers_ ? handlers_->GetMapHandle() : nullptr; }
  AIHandle* GetAIHandle() const { return handlers_ ? handlers_->GetAIHandle() : nullptr; }
  DisasterHandle* GetDisasterHandle() const { return handlers_ ? handlers_->GetDisasterHandle() : nullptr; }
  TipsMsgHandle* GetTipsMsgHandle() const { return handlers_ ? handlers_->GetTipsMsgHandle() : nullptr; }
  ClientModel* GetClientModel() const { return handlers_ ? handlers_->GetClientModel() : nullptr; }
  SkyHandle* GetSkyHandle() const { return handlers_ ? handlers_->GetSkyHandle() : nullptr; }

  // Disaster pictures by kind, filled by the main panel.
  std::vector<std::shared_ptr<engine::Texture>> m_listDisTex1, m_listDisTex2, m_listDisTex3;

  std::size_t ListenerCount() const;
  // Whether anybody listens to the fixed-step and the fixed-time events.
  bool FixedUpdateHeard() const { return !m_FixedUpdateEvent.Empty(); }
  bool FixedTimeHeard() const { return !m_FixedTimeEvent.Empty(); }
  // Seconds of the one-second event that fell in skipped frames (counted there, not raised),
  // in all: a listener that counts seconds adds those since it last looked.
  std::int64_t UnheardSeconds() const { return unheardSeconds_; }
  void AddUnheardSeconds(std::int64_t n) { unheardSeconds_ += n; }
  // How many more seconds may pass unheard before the event must be raised again, as the
  // listener that counts them says; without one, any number.
  void SetOneSecondSpare(std::function<std::int64_t()> spare) { oneSecondSpare_ = std::move(spare); }
  std::int64_t OneSecondSpare() const {
    return oneSecondSpare_ ? oneSecondSpare_() : std::numeric_limits<std::int64_t>::max();
  }

 private:
  HubHandlers* handlers_ = nullptr;
  std::int64_t unheardSeconds_ = 0;
  std::function<std::int64_t()> oneSecondSpare_;

  GameState myGameState = GameState::Runtime;
  GameStep myStep = GameStep::Ready;
  MainMono* Com = nullptr;
  bool initialized_ = false;

  engine::Event<> m_UpdateEvent;
  engine::Event<> m_FixedUpdateEvent;
  engine::Event<> m_LateUpdateEvent;
  engine::Event<bool> m_EFSwitchEvent;
  engine::Event<> m_OneSecondEvent;
  engine::Event<> m_FixedTimeEvent;
  engine::Event<GameState> m_GameStateEvent;
  engine::Event<GameStep> m_GameStepEvent;
  engine::Event<MessageType, MessagePtr> m_GameMessageEvent;
  engine::Event<> m_MouseDownEvent;
  engine::Event<UiMessageType, const UiMessage&> m_UiMessageEvent;
};

}  // namespace game
