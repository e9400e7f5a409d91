// Waits that go on: "call this in N seconds of game (or real) time", optionally tied to an
// owner object so the wait ends silently when the owner is destroyed. The frame driver's
// timers and the download routines are built from these.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/Ref.h"

namespace engine {

class Routines {
 public:
  using Id = std::uint64_t;

  Id Wait(double seconds, std::function<void()> fn, bool unscaled = false, GameObjectRef owner = {});
  // Runs fn at the next routine step (the next frame when called from a routine).
  Id NextFrame(std::function<void()> fn, GameObjectRef owner = {}) { return Wait(0, std::move(fn), false, owner); }
  void Cancel(Id id);
  void Step(double deltaTime, double unscaledDeltaTime);
  std::size_t Count() const { return entries_.size() + added_.size(); }

 private:
  struct Entry {
    Id id;
    double remaining;
    bool unscaled;
    bool hasOwner;
    GameObjectRef owner;
    std::function<void()> fn;
    bool done = false;
  };
  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  bool stepping_ = false;
  Id nextId_ = 1;
};

}  // namespace engine
