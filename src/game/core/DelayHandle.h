// One-shot delayed calls in game time (stopped by time scale 0) and in real time. Almost
// every timed thing in the game goes through it; periodic jobs reschedule themselves from
// their own callback. Driven by the hub's update event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Countdown.h"

namespace game {

// One pending call, shared between the scheduler and the caller that keeps it to cancel.
struct strDelay {
  // The random number its name is written from (in the delay log); kept as drawn, as
  // writing it at every call cost more than the call itself.
  float nameDraw = 0;
  float delayTime = 0;
  std::function<void()> callback;
};

using DelayRef = std::shared_ptr<strDelay>;

class DelayHandle final : public engine::Countdown {
 public:
  // Registers the pass for the hub's update event.
  DelayHandle();
  ~DelayHandle() override;
  DelayHandle(const DelayHandle&) = delete;
  DelayHandle& operator=(const DelayHandle&) = delete;

  DelayRef DelayCall(float time, std::function<void()> callback);
  DelayRef DelayCallUnScale(float time, std::function<void()> callback);
  void RemoveDelay(const DelayRef& data);
  void RemoveAtAll();
  std::string ShowDelayLog() const;

  std::size_t PendingCount() const;

  // The game's scheduler (the one the tools service runs), for code below that service;
  // nullptr while there is none. A scheduler that goes takes itself out.
  static DelayHandle* Main();
  static void SetMain(DelayHandle* scheduler);

  // Frames a simulated run may skip: both lists count down as the passes would.
  std::size_t QuietFrames(const engine::FrameSteps& steps) const override;
  void SkipFrames(const engine::FrameSteps& steps, std::size_t frames) override;

 private:
  void Update();
  // False when RemoveAtAll ran from a callback: the pass ends there.
  bool Pass(std::vector<DelayRef>& list, std::vector<DelayRef>& deleted, bool& hasDeleted, float step);
  static void Sweep(std::vector<DelayRef>& list, std::vector<DelayRef>& deleted, bool& hasDeleted);

  std::vector<DelayRef> m_list;
  std::vector<DelayRef> m_listUnScale;
  // Entries to take out after the pass; "exists" while the flag is set, and the vectors
  // keep their capacity so a quiet pass allocates nothing.
  std::vector<DelayRef> m_listDelete;
  std::vector<DelayRef> m_listDeleteUnScale;
  bool hasDelete_ = false;
  bool hasDeleteUnScale_ = false;
  // While a pass walks the lists by index, cancelled real-time entries are emptied, not
  // erased, and RemoveAtAll is noticed by its count.
  bool inPass_ = false;
  mutable std::vector<float> scratch_;  // countdowns being skipped, side by side
  std::uint64_t clears_ = 0;
};

}  // namespace game
