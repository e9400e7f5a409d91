// The windowed start's replay of the time away: once the main scene is loaded and before
// its first frame, the time since the last session ended is replayed in fixed steps behind
// the "while you were away" panel, which then shows what happened. The window loop hands
// each pass to it while it is busy.
#pragma once

#include <memory>

#include "game/economy/AwayProgress.h"
#include "game/session/GameSession.h"
#include "game/ui/PanelAway.h"

namespace app {

class AwayStart {
 public:
  explicit AwayStart(game::GameSession& session) : session_(session) {}
  // One pass of the window loop. True when it took the pass (replayed and drew a frame);
  // false when the game should run its own frame.
  bool Pass();
  // The end of a windowed session (and once a minute in play): stores when it ended.
  void NoteSessionTime();

 private:
  game::GameSession& session_;
  bool checked_ = false;
  double seconds_ = 0;
  bool skip_ = false;
  bool abandoned_ = false;
  std::unique_ptr<game::AwayProgress> progress_;
  std::unique_ptr<game::PanelAway> panel_;
};

}  // namespace app
