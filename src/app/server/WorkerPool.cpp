/*
 * Runs queued jobs on threads that enqueue starts when waiting jobs outnumber idle workers, up to
 * a cap. mutex_ guards the queue, the threads and idle_; starved_ is atomic so it can be read
 * without the lock.
 */
#include "app/server/WorkerPool.h"

namespace server {

WorkerPool::WorkerPool(std::size_t maxWorkers) : maxWorkers_(maxWorkers < 1 ? 1 : maxWorkers) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  jobs_.push_back(std::move(fn));
  // With one idle worker, a first waiting job starts no thread, but a second does.
  if (jobs_.size() > idle_ && threads_.size() < maxWorkers_) {
    ++idle_;  // counted idle until it takes its first job
    threads_.emplace_back([this] { Work(); });
  }
  UpdateStarvedLocked();
  wake_.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  // Queued connections are still served (and closed) before the workers end.
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // Joined outside the lock, since workers need mutex_ to finish.
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
}

std::size_t WorkerPool::workers() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
    // Empty here means stopping, so queued jobs run first.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    --idle_;
    UpdateStarvedLocked();
    lock.unlock();
    job();
    // Frees what the job captured before taking the lock again.
    job = nullptr;
    lock.lock();
    ++idle_;
    UpdateStarvedLocked();
  }
}

}  // namespace server
