// Customers: decoration that shows how the tower does. Every max(30 / level, 2) s a floor
// is chosen; above the broken floors a figure flies in to it from the distance, on a
// broken floor one flies away into the sky. Each flight takes 30 s with a pooled figure
// ("Pool/ClientModel"); money, prosperity and stored values are left alone.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"
#include "game/core/DelayHandle.h"
#include "game/core/GameTypes.h"
#include "game/core/MainManager.h"

namespace game {

class MainMono;

class ClientModel {
 public:
  static constexpr float kFlightSeconds = 30.0f;

  ClientModel() = default;
  ~ClientModel();
  ClientModel(const ClientModel&) = delete;
  ClientModel& operator=(const ClientModel&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init();
  void RemoveAtAll();

  // Seconds between two customer steps at this level.
  static float StepInterval(int level);
  // Figures now in flight (tests and the report).
  std::size_t InFlight() const;
  int arrivals() const { return arrivals_; }
  int departures() const { return departures_; }

 private:
  void OnGameStep(GameStep step);
  void CountClient();
  // landed: a figure just back from an unseen flight, to set out again (else one from the pool).
  void Fly(engine::Vector3 from, engine::Vector3 to, engine::Vector3 euler, engine::GameObject* landed);
  // Parks the figures whose unseen flight is over; with keepLast the one the pool would hand
  // out next stays out and is returned.
  engine::GameObject* ParkLanded(bool keepLast);

  int m_intBrokenLevel = 0;
  int m_level = 0;
  MainMono* Com = nullptr;
  GameStep LastStep = GameStep::Ready;
  GameStep CurStep = GameStep::Ready;
  DelayRef m_delStep;
  std::vector<engine::GameObjectRef> m_flying;
  std::size_t m_flyingKept = 0;  // its length after the last clean-up
  // Flights made while nothing was drawn, oldest first: the figure stays at its start.
  struct Unseen {
    double endsAt;  // game time
    engine::GameObjectRef figure;
  };
  std::deque<Unseen> m_unseen;
  int arrivals_ = 0;
  int departures_ = 0;
  bool registered_ = false;
  // Its delayed calls and tweens check it: they may outlive it.
  engine::LifeToken life_;
};

}  // namespace game
