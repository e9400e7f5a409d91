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

  // Seconds counted since the player last did something, those of skipped frames included.
  int idleSeconds() const;

 private:
  void OnSecond();
  void MouseDown();
  void WatchKeys();
  // Takes in the seconds that went by in skipped frames since the last look.
  void CatchUp();
  // The player did something: counting starts again.
  void Reset();

  MainMono* Com = nullptr;
  std::int32_t m_HoleTime = 0;
  std::int64_t m_seenUnheard = 0;  // the hub's unheard seconds when last taken in
  bool entered_ = false;
};

}  // namespace game
