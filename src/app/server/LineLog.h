// Log lines for a descriptor (standard error) written in batches: a line waits a moment, or
// until a batch is full, instead of costing a write of its own on the request path. Lines of
// all threads keep the order they were added in, never interleave, and whatever waits is
// written when the log is destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace server {

class LineLog {
 public:
  explicit LineLog(int fd, std::chrono::milliseconds delay = std::chrono::milliseconds(100),
                   std::size_t batchBytes = 64 * 1024);
  ~LineLog();
  LineLog(const LineLog&) = delete;
  LineLog& operator=(const LineLog&) = delete;

  // One line, without its newline.
  void Add(std::string_view line);

 private:
  void Write();
  void WriteOut(const std::string& text) const;

  const int fd_;
  const std::chrono::milliseconds delay_;
  const std::size_t batchBytes_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace server
