// The native SDK binding's hand-over to the main thread: work from other threads is queued
// under one mutex and run on the main thread once per frame by the dispatch helper, in the
// order it was queued. QuThread is the short way in for callers.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Routines.h"

namespace game {

class MainThreadDispatcher {
 public:
  using Action = std::function<void()>;

  // Main thread: records it (once) and makes the dispatch helper of the running engine.
  static void init();
  // Runs at once on the recorded main thread, otherwise queues.
  static void run(Action action);
  // Always queues. Safe from any thread.
  static void sendMessage(Action action);
  // Runs what was queued before the call; an action queued meanwhile waits for the next one.
  static void dispatch();
  static bool isMainThread();
  static bool hasMainThread();
  static bool hasPending();
};

// Drives the dispatcher from the engine's routines: every frame it checks the queue and
// dispatches when there is something in it. One per engine; it lives as long as the engine.
class MainThreadDispatchHelper {
 public:
  static void EnsureRunning();
  static bool Running();
};

class QuThread {
 public:
  static void run(MainThreadDispatcher::Action action) { MainThreadDispatcher::run(std::move(action)); }
  static void post(MainThreadDispatcher::Action action) {
    MainThreadDispatcher::sendMessage(std::move(action));
  }
};

}  // namespace game
