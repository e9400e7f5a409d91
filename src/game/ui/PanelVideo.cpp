/*
 * Counts a video's remaining seconds down on a label. Play sets the count and starts a chain of
 * one-shot delays, in which each Tick books the next until zero is reached.
 */
#include "game/ui/PanelVideo.h"

#include <cmath>

#include "game/presentation/ToolsManager.h"
#include "game/core/Texts.h"

namespace game {

void PanelVideo::OnInit() { m_txtCount = Find<engine::Text>("Panel/Window/Text"); }

void PanelVideo::Play(double seconds) {
  // Drops the tick of an earlier Play, or two chains would count down at once.
  if (m_tick && ToolsManager::HasInstance()) ToolsManager::Instance().RemoveDelay(m_tick);
  m_left = static_cast<int>(std::ceil(std::max(0.0, seconds)));
  Write();
  // Real time: the video plays on whatever the game's time scale is.
  const double first = seconds - std::floor(seconds);
  // The fraction runs off first: 2.5 s shows 3, drops to 2 after 0.5 s, then falls once a second.
  m_tick = RealDelay(first > 0 ? static_cast<float>(first) : 1.0f, [this] { Tick(); });
}

void PanelVideo::Tick() {
  if (m_left > 0) --m_left;
  Write();
  m_tick = m_left > 0 ? RealDelay(1.0f, [this] { Tick(); }) : nullptr;
}

void PanelVideo::Write() {
  if (engine::Text* t = m_txtCount.Get()) {
    t->text = m_left > 0 ? TxFormat("video.left", {std::to_string(m_left)}) : Tx("video.soon");
  }
}

}  // namespace game
