/*
 * Counts down waits once per Step and runs each callback when its time is up. Finished, cancelled
 * and ownerless entries are only marked done during the walk and erased after it.
 */
#include "engine/core/Routines.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

Routines::Id Routines::Wait(double seconds, std::function<void()> fn, bool unscaled, GameObjectRef owner) {
  const Id id = nextId_++;
  // Whether an owner was given is stored now, because a destroyed owner would later look the same
  // as none.
  Entry e{id, seconds, unscaled, static_cast<bool>(owner), owner, std::move(fn)};
  (stepping_ ? added_ : entries_).push_back(std::move(e));
  return id;
}

void Routines::Cancel(Id id) {
  for (auto* list : {&entries_, &added_}) {
    for (Entry& e : *list) {
      if (e.id == id) e.done = true;
    }
  }
}

void Routines::Step(double deltaTime, double unscaledDeltaTime) {
  stepping_ = true;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // This reference survives the callback because Wait puts new entries into added_ while
    // stepping, so entries_ does not reallocate.
    Entry& e = entries_[i];
    if (e.done) continue;
    if (e.hasOwner && !e.owner.Get()) {
      e.done = true;
      continue;
    }
    e.remaining -= e.unscaled ? unscaledDeltaTime : deltaTime;
    // A small tolerance so that 60 frames of 1/60 s make one second, not 61 frames.
    if (e.remaining > 1e-7) continue;
    e.done = true;
    std::function<void()> fn = std::move(e.fn);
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

}  // namespace engine
