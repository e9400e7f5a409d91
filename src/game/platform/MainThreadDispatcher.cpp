/*
 * Keeps a mutex-guarded queue of actions and drains it on the process's first thread. The init
 * call records that thread once and starts a per-scene helper; from then on, run executes directly
 * there and queues from elsewhere. The helper looks at the queue each frame and re-arms itself for
 * the next one, so queued work moves only after init has run with an engine present.
 */
#include "game/platform/MainThreadDispatcher.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {
namespace {

std::mutex g_queueMutex;
std::vector<MainThreadDispatcher::Action> g_msgQueue;

// Written once on the main thread, read from any thread.
std::atomic<bool> g_hasMainThread{false};
// Not atomic: it is written before the release store of the flag and must be read only after an
// acquire load has seen true.
std::thread::id g_mainThread;

// The helper is tied to one engine; a scene serial names the engine's scene for good.
std::uint64_t g_helperScene = 0;

// On Linux the thread id equals the process id only in the process's initial thread.
bool IsProcessFirstThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

// Ends the chain by not re-arming once the engine is gone or its scene serial has changed.
// Exceptions thrown by actions stop inside dispatch, so they cannot skip the re-arm.
void HelperTick(std::uint64_t scene) {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e || e->scene().serial() != scene || g_helperScene != scene) return;
  if (MainThreadDispatcher::hasPending()) MainThreadDispatcher::dispatch();
  e->routines().NextFrame([scene] { HelperTick(scene); });
}

}  // namespace

void MainThreadDispatcher::init() {
  if (!g_hasMainThread.load(std::memory_order_acquire)) {
    if (!IsProcessFirstThread()) {
      engine::Log::Info("Trying to Init a WorkerThread as the MainThread! ");
    } else {
      g_mainThread = std::this_thread::get_id();
      g_hasMainThread.store(true, std::memory_order_release);
    }
  }
  // Also reached on later calls, so a repeated init starts a helper for a new scene.
  if (isMainThread()) MainThreadDispatchHelper::EnsureRunning();
}

bool MainThreadDispatcher::hasMainThread() { return g_hasMainThread.load(std::memory_order_acquire); }

bool MainThreadDispatcher::isMainThread() {
  return hasMainThread() && std::this_thread::get_id() == g_mainThread;
}

// Before init no thread counts as main, so everything is queued.
void MainThreadDispatcher::run(Action action) {
  if (isMainThread()) {
    action();
  } else {
    sendMessage(std::move(action));
  }
}

void MainThreadDispatcher::sendMessage(Action action) {
  std::lock_guard lock(g_queueMutex);
  g_msgQueue.push_back(std::move(action));
}

bool MainThreadDispatcher::hasPending() {
  std::lock_guard lock(g_queueMutex);
  return !g_msgQueue.empty();
}

void MainThreadDispatcher::dispatch() {
  std::vector<Action> batch;
  {
    std::lock_guard lock(g_queueMutex);
    if (g_msgQueue.empty()) return;
    // Swapping keeps the lock short and lets actions call sendMessage without deadlock.
    batch.swap(g_msgQueue);
  }
  // Outside the mutex: an action may queue more, which waits for the next dispatch.
  for (Action& action : batch) {
    try {
      if (action) action();
    } catch (const std::exception& ex) {
      engine::Log::Error(std::string("MainThreadDispatcher: action failed: ") + ex.what());
    } catch (...) {
      engine::Log::Error("MainThreadDispatcher: action failed");
    }
  }
}

void MainThreadDispatchHelper::EnsureRunning() {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return;
  const std::uint64_t scene = e->scene().serial();
  // A second chain for one scene would tick twice per frame.
  if (g_helperScene == scene) return;
  g_helperScene = scene;
  e->routines().NextFrame([scene] { HelperTick(scene); });
}

bool MainThreadDispatchHelper::Running() {
  engine::Engine* e = engine::Engine::TryGet();
  return e && g_helperScene == e->scene().serial();
}

}  // namespace game
