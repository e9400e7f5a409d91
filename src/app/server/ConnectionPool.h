// The connection pool both stores borrow from: at most a fixed number of connections are
// open at once, opened lazily and reused while they stay usable; a caller waits for a free
// one when all are out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace server {

template <typename Connection>
class ConnectionPool {
 public:
  using Opener = std::function<std::unique_ptr<Connection>()>;
  using Usable = std::function<bool(const Connection&)>;

  // open: a new connection, or null when that fails. usable: whether a returned connection
  // may be handed out again; an unusable one is closed and its slot freed.
  ConnectionPool(std::size_t maxConnections, Opener open, Usable usable = {})
      : max_(maxConnections), open_(std::move(open)), usable_(std::move(usable)) {}
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // Takes a connection opened elsewhere (the store's first one); it counts toward the limit.
  void Adopt(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    ++opened_;
    idle_.push_back(std::move(c));
    free_.notify_one();
  }

  // A connection borrowed for one store call; empty when a new one could not be opened.
  class Lease {
   public:
    explicit Lease(ConnectionPool& pool) : pool_(pool), c_(pool.Take()) {}
    ~Lease() { pool_.Give(std::move(c_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    explicit operator bool() const { return c_ != nullptr; }
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<Connection> c_;
  };

 private:
  std::unique_ptr<Connection> Take() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        std::unique_ptr<Connection> c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
      if (opened_ < max_) {
        ++opened_;
        // Opening can take a round trip: others may take or return connections meanwhile.
        lock.unlock();
        std::unique_ptr<Connection> c = open_();
        if (!c) {
          lock.lock();
          --opened_;
          free_.notify_one();
        }
        return c;
      }
      free_.wait(lock);
    }
  }

  void Give(std::unique_ptr<Connection> c) {
    if (!c) return;  // a failed open already freed its slot
    const bool keep = !usable_ || usable_(*c);
    if (!keep) c.reset();  // closed outside the lock
    std::lock_guard lock(mutex_);
    if (keep) {
      idle_.push_back(std::move(c));
    } else {
      --opened_;
    }
    free_.notify_one();
  }

  const std::size_t max_;
  const Opener open_;
  const Usable usable_;
  std::mutex mutex_;
  std::condition_variable free_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t opened_ = 0;
};

}  // namespace server
