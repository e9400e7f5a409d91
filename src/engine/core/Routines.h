// Waits that go on: "call this in N seconds of game (or real) time", optionally tied to an
// owner object so the wait ends silently when the owner is destroyed. The frame driver's
// timers and the download routines are built from these.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Countdown.h"
#include "engine/scene/Ref.h"

namespace engine {

class Routines {
 public:
  using Id = std::uint64_t;

  Id Wait(double seconds, std::function<void()> fn, bool unscaled = false, GameObjectRef owner = {});
  // Calls fn every `seconds`, counted as a wait that waits again from its own call would
  // count them. While `idle` says so, a call would change nothing (nobody listens), and a
  // frame in which only this is due counts as quiet for the frame skipping.
  Id Every(double seconds, std::function<void()> fn, bool unscaled = false, GameObjectRef owner = {},
           std::function<bool()> idle = {});
  // Runs fn at the next routine step (the next frame when called from a routine).
  Id NextFrame(std::function<void()> fn, GameObjectRef owner = {}) { return Wait(0, std::move(fn), false, owner); }
  void Cancel(Id id);
  void Step(double deltaTime, double unscaledDeltaTime);
  std::size_t Count() const { return entries_.size() + added_.size(); }
  // The time a wait has left (a repeating one: until its next call); nothing once it is over.
  std::optional<double> Remaining(Id id) const;
  // How often an idle repeating wait fell due in skipped frames (calling nobody) since the
  // last time this was asked.
  std::int64_t TakeUnheard(Id id);

  // Frames of these steps that pass before any wait is due (at most limit), and counting
  // such frames down in one go, bit for bit as the steps would.
  std::size_t QuietFrames(const FrameSteps& steps) const;
  void SkipFrames(const FrameSteps& steps, std::size_t frames);

 private:
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  // Counted lazily: a wait had `base` left after `taken` steps of its clock, and each step
  // since took `step` off it; it falls due in step `dueAt`. A repeating one falls due again
  // `round` steps after it waits again.
  struct Entry {
    Id id;
    double base;
    bool unscaled;
    bool hasOwner;
    GameObjectRef owner;
    std::function<void()> fn;
    double period = 0;  // repeating waits: what they wait again
    std::function<bool()> idle;
    std::int64_t unheard = 0;  // falls in skipped frames not yet taken
    bool done = false;
    std::uint64_t taken = 0;
    bool stepKnown = false;
    double step = 0;
    std::uint64_t dueAt = kNever;
    std::uint64_t round = kNever;
    // A repeating wait's time left in each step of a round, read often by the frame skipping.
    std::vector<double> roundLeft;
    double At(std::uint64_t now) const;
  };
  // Takes what the wait has left at step `now` and counts on from there with `step`.
  static void Retake(Entry& e, double step, std::uint64_t now);
  std::uint64_t& Clock(const Entry& e) { return passes_[e.unscaled ? 1 : 0]; }
  std::uint64_t Clock(const Entry& e) const { return passes_[e.unscaled ? 1 : 0]; }

  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  bool stepping_ = false;
  Id nextId_ = 1;
  // Steps of game and of real time counted, run or skipped.
  std::uint64_t passes_[2] = {0, 0};
};

}  // namespace engine
