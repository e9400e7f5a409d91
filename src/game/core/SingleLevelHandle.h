// Starts the game proper and watches for an idle player: after 30 seconds of game time
// without a touch or a key it asks the platform facade for the idle advertisement.
#pragma once

#include <cstdint>

namespace game {

class MainMono;

enum class GamePattern : std::int32_t { Default = 0 };
const char* GamePatternName(GamePattern p);

class SingleLevelHandle {
 public:
  SingleLevelHandle() = default;
  ~SingleLevelHandle();
  SingleLevelHandle(const SingleLevelHandle&) = delete;
  SingleLevelHandle& operator=(const SingleLevelHandle&) = delete;

  void SetCom(MainMono* com) { Com = com; }
  void Init() {}
  void EnterGame();
  void ExitGame();
  void RemoveAtAll() {}

  int idleSeconds() const { return m_HoleTime; }

 private:
  void OnSecond();
  void MouseDown();
  void WatchKeys();

  MainMono* Com = nullptr;
  std::int32_t m_HoleTime = 0;
  bool entered_ = false;
};

}  // namespace game
