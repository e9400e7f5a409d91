// The hand-over point from other threads: a worker posts a closure, the main loop runs it
// at the start of the next frame. One mutex-guarded queue; nothing else is shared.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainLoop {
 public:
  using Task = std::function<void()>;

  // Safe from any thread.
  void Post(Task task);
  // Main thread: runs everything posted so far. Tasks posted while draining wait for the
  // next frame, so a task that posts again cannot starve the frame.
  // A task that throws is logged; the others still run.
  void Drain();
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> queue_;
  std::vector<Task> running_;
};

}  // namespace engine
