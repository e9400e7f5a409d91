#include "AwayStart.h"

#include "engine/core/Log.h"

namespace app {

bool AwayStart::Pass() {
  engine::Engine& e = session_.engine();
  if (!checked_) {
    // Only the main scene, before its first frame: the replay starts where a headless
    // --away run starts, so both reach the same game.
    if (e.activeSceneName() != "MainScene") return false;
    checked_ = true;
    const std::int64_t now = game::AwayProgress::NowUnix();
    seconds_ = game::AwayProgress::SecondsAway(e.store(), now);
    if (seconds_ < 1) return false;
    if (seconds_ < game::PanelAway::kShowFromSeconds) {
      // A few minutes replay in a moment, before the first frame, with nothing shown.
      game::AwayProgress quick(e, seconds_, now);
      if (quick.Advance(-1)) engine::Log::Info("away: replayed without the panel");
      return false;
    }
    progress_ = std::make_unique<game::AwayProgress>(e, seconds_, now);
    panel_ = std::make_unique<game::PanelAway>(e);
  }
  if (progress_ && !progress_->done()) {
    // About 12 ms of replay per drawn frame, or the rest at once once skipped.
    progress_->Advance(skip_ ? -1.0 : 0.012);
    if (e.app().quitRequested && !progress_->done()) {
      abandoned_ = true;
      progress_.reset();  // closed mid-way: the save stays as it was
      panel_.reset();
      return true;
    }
    if (progress_->done()) {
      if (panel_) panel_->ShowSummary(progress_->summary());
      engine::Log::Info("away: summary shown");
    } else if (panel_) {
      panel_->ShowProgress(progress_->progress(), progress_->secondsDone(), seconds_);
    }
    e.PresentFrame([this, &e] {
      const engine::Input& in = e.input();
      if (in.GetKeyDown(engine::KeyCode::Escape) ||
          (in.GetMouseButtonDown(0) && panel_ && panel_->HitsSkip(in.mousePosition()))) {
        if (!skip_) engine::Log::Info("away: the player skips the wait");
        skip_ = true;
      }
    });
    return true;
  }
  // The summary stays over the running game until its button is pressed.
  if (panel_ && panel_->closed()) panel_.reset();
  return false;
}

void AwayStart::NoteSessionTime() {
  engine::Engine& e = session_.engine();
  // Only a game that runs (not one still replaying) has a session end to speak of.
  if (e.activeSceneName() != "MainScene" || abandoned_ || (progress_ && !progress_->done())) return;
  game::AwayProgress::StoreSessionEnd(e.store(), game::AwayProgress::NowUnix());
}

}  // namespace app
