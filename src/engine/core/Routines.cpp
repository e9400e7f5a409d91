#include "engine/core/Routines.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"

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

}  // namespace

std::size_t Routines::QuietFrames(const FrameSteps& steps) const {
  if (stepping_ || !added_.empty()) return 0;
  std::size_t quiet = steps.size();
  // What the whole stretch takes away: a wait with more left is not due in it.
  const double gameTotal = steps.GameTotal(), realTotal = steps.RealTotal();
  for (const Entry& e : entries_) {
    if (e.done) continue;
    // An owner gone ends its wait in the next step.
    if (e.hasOwner && !e.owner.Get()) return 0;
    if (e.period > 0 && e.idle && e.idle()) continue;
    if (e.remaining - (e.unscaled ? realTotal : gameTotal) > 1e-6) continue;
    double left = e.remaining;
    std::size_t k = 0;
    while (k < quiet) {
      left -= e.unscaled ? steps.realSeconds[k] : static_cast<double>(steps.deltaTime[k]);
      if (Due(left)) break;
      ++k;
    }
    quiet = k;
    if (quiet == 0) return 0;
  }
  return quiet;
}

namespace {

// A wait counted down over frames of these steps, one subtraction a frame.
template <typename T>
double CountDown(double left, std::span<const T> seconds, double period) {
  if (period <= 0) {
    for (const T s : seconds) left -= static_cast<double>(s);
    return left;
  }
  for (const T s : seconds) {
    left -= static_cast<double>(s);
    // Idle repeating waits fall due in skipped frames and wait again, calling nobody.
    if (Due(left)) left = period;
  }
  return left;
}

}  // namespace

void Routines::SkipFrames(const FrameSteps& steps, std::size_t frames) {
  for (Entry& e : entries_) {
    if (e.done) continue;
    e.remaining = e.unscaled ? CountDown(e.remaining, steps.realSeconds.first(frames), e.period)
                             : CountDown(e.remaining, steps.deltaTime.first(frames), e.period);
  }
}

}  // namespace engine
