#include "engine/core/Routines.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SteadySteps.h"

namespace engine {

Routines::Id Routines::Wait(double seconds, std::function<void()> fn, bool unscaled, GameObjectRef owner) {
  const Id id = nextId_++;
  Entry e{id, seconds, unscaled, static_cast<bool>(owner), owner, std::move(fn), 0, {}};
  (stepping_ ? added_ : entries_).push_back(std::move(e));
  return id;
}

Routines::Id Routines::Every(double seconds, std::function<void()> fn, bool unscaled, GameObjectRef owner,
                             std::function<bool()> idle) {
  const Id id = Wait(seconds, std::move(fn), unscaled, owner);
  Entry& e = (stepping_ ? added_ : entries_).back();
  e.period = seconds;
  e.idle = std::move(idle);
  return id;
}

void Routines::Cancel(Id id) {
  for (auto* list : {&entries_, &added_}) {
    for (Entry& e : *list) {
      if (e.id == id) e.done = true;
    }
  }
}

std::optional<double> Routines::Remaining(Id id) const {
  for (const auto* list : {&entries_, &added_}) {
    for (const Entry& e : *list) {
      if (e.id == id && !e.done) return e.remaining;
    }
  }
  return std::nullopt;
}

std::int64_t Routines::TakeUnheard(Id id) {
  for (auto* list : {&entries_, &added_}) {
    for (Entry& e : *list) {
      if (e.id == id) return std::exchange(e.unheard, 0);
    }
  }
  return 0;
}

void Routines::Step(double deltaTime, double unscaledDeltaTime) {
  stepping_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.done) continue;
    if (e.hasOwner && !e.owner.Get()) {
      e.done = true;
      continue;
    }
    e.remaining -= e.unscaled ? unscaledDeltaTime : deltaTime;
    // A small tolerance so that 60 frames of 1/60 s make one second, not 61 frames.
    if (e.remaining > 1e-7) continue;
    std::function<void()> fn;
    if (e.period > 0) {
      // Waits again from this step on, as a wait made by its own call would.
      e.remaining = e.period;
      fn = e.fn;
    } else {
      e.done = true;
      fn = std::move(e.fn);
    }
    try {
      if (fn) fn();
    } catch (const std::exception& ex) {
      Log::Error(std::string("routine failed: ") + ex.what());
    } catch (...) {
      Log::Error("routine failed");
    }
  }
  stepping_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.done; });
  for (Entry& e : added_) entries_.push_back(std::move(e));
  added_.clear();
}

namespace {

// Whether a wait with this much left falls due within one more step.
bool Due(double remaining) { return remaining <= 1e-7; }

// What a wait takes away each frame of these steps, as Step does.
double StepOf(const FrameSteps& steps, bool unscaled) {
  return -(unscaled ? steps.realSeconds : static_cast<double>(steps.deltaTime));
}

}  // namespace

std::size_t Routines::QuietFrames(const FrameSteps& steps) const {
  if (stepping_ || !added_.empty()) return 0;
  auto quiet = static_cast<std::int64_t>(steps.size());
  for (const Entry& e : entries_) {
    if (e.done) continue;
    // An owner gone ends its wait in the next step.
    if (e.hasOwner && !e.owner.Get()) return 0;
    if (e.period > 0 && e.idle && e.idle()) continue;
    quiet = steady::StepsBefore(e.remaining, StepOf(steps, e.unscaled), quiet, Due);
    if (quiet == 0) return 0;
  }
  return static_cast<std::size_t>(quiet);
}

namespace {

// A wait counted down over `frames` frames of step s; idle repeating waits fall due in
// skipped frames and wait again, calling nobody: from then on the frames go in rounds.
double CountDown(double left, double s, std::int64_t frames, double period, std::int64_t& falls) {
  if (period <= 0) return steady::Repeat(left, s, frames);
  double last = left;
  const std::int64_t before = steady::StepsBefore(left, s, frames, Due, &last);
  if (before >= frames) return last;
  ++falls;
  const std::int64_t rest = frames - before - 1;
  const std::int64_t round = steady::StepsBefore(period, s, rest, Due, &last);
  if (round >= rest) return last;
  falls += rest / (round + 1);
  return steady::Repeat(period, s, rest % (round + 1));
}

}  // namespace

void Routines::SkipFrames(const FrameSteps& steps, std::size_t frames) {
  for (Entry& e : entries_) {
    if (e.done) continue;
    e.remaining =
        CountDown(e.remaining, StepOf(steps, e.unscaled), static_cast<std::int64_t>(frames), e.period, e.unheard);
  }
}

}  // namespace engine
