#include "app/server/LineLog.h"

#include <unistd.h>

#include <cerrno>

namespace server {

LineLog::LineLog(int fd, std::chrono::milliseconds delay, std::size_t batchBytes)
    : fd_(fd), delay_(delay), batchBytes_(batchBytes), writer_([this] { Write(); }) {}

LineLog::~LineLog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void LineLog::Add(std::string_view line) {
  std::lock_guard lock(mutex_);
  const bool first = pending_.empty();
  pending_.append(line);
  pending_ += '\n';
  if (first || pending_.size() >= batchBytes_) wake_.notify_one();
}

void LineLog::Write() {
  std::string out;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Asleep while there is nothing to write; then a line waits at most the delay.
    wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    wake_.wait_for(lock, delay_, [this] { return stopping_ || pending_.size() >= batchBytes_; });
    out.swap(pending_);
    const bool last = stopping_;
    lock.unlock();
    WriteOut(out);
    out.clear();
    // Keeps a batch's room, not a burst's.
    if (out.capacity() > 4 * batchBytes_) out.shrink_to_fit();
    if (last) return;
    lock.lock();
  }
}

void LineLog::WriteOut(const std::string& text) const {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed or full log must not stop the server
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace server
