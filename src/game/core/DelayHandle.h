// One-shot delayed calls in game time (stopped by time scale 0) and in real time. Almost
// every timed thing in the game goes through it; periodic jobs reschedule themselves from
// their own callback. Driven by the hub's update event.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Countdown.h"

namespace game {

struct DelayList;

// One pending call, shared between the scheduler and the caller that keeps it to cancel.
struct strDelay {
  // The random number its name is written from (in the delay log); kept as drawn, as
  // writing it at every call cost more than the call itself.
  float nameDraw = 0;
  // Read when the call is made: a call made without one is counted down but never fires.
  std::function<void()> callback;

  // The time it has left, as stepping it every pass would have left it.
  float DelayTime() const;

 private:
  friend class DelayHandle;
  friend struct DelayList;
  // The time left once its list has had `passes` passes.
  float At(std::uint64_t passes) const;

  // Counted lazily: the time left was `value_` after `taken_` passes of its list, and each
  // pass since took `step_` off it.
  float value_ = 0;
  float step_ = 0;
  std::uint64_t taken_ = 0;
  // The pass that leaves it due and what it has left then (a second point to count from).
  std::uint64_t dueAt_ = 0;
  float dueValue_ = 0;
  // The pass it is called in, and its place in the list (ties go by it).
  std::uint64_t key_ = 0;
  std::uint64_t seq_ = 0;
  std::size_t heapAt_ = static_cast<std::size_t>(-1);
  // Null once it no longer counts (called, cancelled, cleared); it stopped at `stopAt_`.
  DelayList* list_ = nullptr;
  std::uint64_t stopAt_ = 0;
  std::uint32_t slot_ = 0;
};

using DelayRef = std::shared_ptr<strDelay>;

// One list of pending calls (game or real time) and the passes it has had.
struct DelayList {
  float step = 0;            // what each pass takes off, since the values were last taken
  std::uint64_t passes = 0;  // passes counted, run or skipped
  // During a pass: the entry being called; later entries have not had this pass yet.
  bool inPass = false;
  std::uint64_t cursor = 0;
  std::uint64_t nextSeq = 1;
  std::size_t pending = 0;
  // In the order they were added, linked through a pool of slots that is used again; a
  // cancelled or called entry keeps its slot until the sweep.
  struct Slot {
    DelayRef ref;
    std::uint32_t prev, next;
  };
  static constexpr std::uint32_t kEnd = ~std::uint32_t{0};
  std::vector<Slot> slots;
  std::uint32_t head = kEnd, tail = kEnd, unused = kEnd;
  std::size_t linked = 0;
  std::vector<std::uint32_t> emptied;
  // The entries that will be called, least (pass, place) first.
  std::vector<strDelay*> heap;

  // The passes an entry has had by now.
  std::uint64_t Seen(const strDelay& d) const { return inPass && d.seq_ > cursor ? passes - 1 : passes; }
  static bool Before(const strDelay* a, const strDelay* b);
  std::uint32_t Link(DelayRef d);
  // The slot's entry is handed back, to go only once the list is whole again.
  DelayRef Unlink(std::uint32_t at);
  // Every slot's entry, in list order.
  template <typename F>
  void EachSlot(F f) const {
    for (std::uint32_t i = head; i != kEnd; i = slots[i].next) f(slots[i].ref);
  }
  void Push(strDelay& d);
  void Erase(strDelay& d);
  void Heapify();
  void Up(std::size_t i);
  void Down(std::size_t i);
};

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
  DelayRef Add(DelayList& list, float time, float nameDraw, std::function<void()> callback);
  // False when RemoveAtAll ran from a callback: the pass ends there.
  bool Pass(DelayList& list, float step);
  static void Sweep(DelayList& list);
  // Where the step changes, every entry's time left is taken and counted on from there.
  void Retake(DelayList& list, float step);
  void Schedule(DelayList& list, strDelay& d);
  static void Stop(DelayList& list, strDelay& d);
  // A callback threw: what the pass had not reached yet did not have it.
  void PassBroke(DelayList& list, const DelayRef& failed);
  void Advance(DelayList& list, float step, std::uint64_t frames);
  static std::size_t QuietIn(const DelayList& list, float step, std::size_t frames);

  DelayList m_list;
  DelayList m_listUnScale;
  // While a pass runs, cancelled real-time entries keep their slot until the sweep, and
  // RemoveAtAll is noticed by its count.
  bool inPass_ = false;
  std::uint64_t clears_ = 0;
  // The passes to due of the times and steps met lately: the game schedules a handful of
  // delays over and over.
  struct DueMemo {
    std::uint32_t time = 0, step = 0;
    bool known = false;
    float left = 0;
    std::uint64_t passes = 0;
  };
  std::array<DueMemo, 64> dueMemo_{};
};

}  // namespace game
