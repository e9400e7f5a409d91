/*
 * Queues closures under a mutex and runs them in posting order on the thread that calls Drain.
 */
#include "engine/core/MainLoop.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void MainLoop::Post(Task task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
}

void MainLoop::Drain() {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    running_.swap(queue_);
  }
  // The lock is released by now, so a task may call Post; its closure lands in queue_, not in the
  // list being walked.
  for (Task& task : running_) {
    try {
      task();
    } catch (const std::exception& e) {
      Log::Error(std::string("posted task failed: ") + e.what());
    } catch (...) {
      Log::Error("posted task failed");
    }
  }
  running_.clear();
}

std::size_t MainLoop::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace engine
