// The server's connection workers: threads are started on demand up to a cap, so a handful of
// slow or idle clients never leaves the others waiting for a free thread. The HTTP library
// owns the pool and shuts it down when its accept loop ends.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class WorkerPool : public httplib::TaskQueue {
 public:
  explicit WorkerPool(std::size_t maxWorkers);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // True while a connection waits because every worker is busy: idle keep-alive
  // connections then give their worker up.
  bool starved() const { return starved_.load(std::memory_order_relaxed); }
  std::size_t workers() const;

 private:
  void Work();
  void UpdateStarvedLocked() { starved_ = jobs_.size() > idle_; }

  const std::size_t maxWorkers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::atomic<bool> starved_{false};
};

}  // namespace server
