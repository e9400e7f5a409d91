// What the operator's scraper reads at /metrics, in the Prometheus text format: answers by
// route and status with their latency, store errors, open connections.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace server {

class ServerMetrics {
 public:
  // route: one of a fixed set of labels (never a path as sent, so the series stay few).
  void Answered(const std::string& route, int status, std::chrono::microseconds took);
  void StoreError();
  std::uint64_t storeErrors() const;
  std::string Text(std::size_t openConnections) const;

 private:
  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBounds = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                     0.01, 0.025, 0.05, 0.1, 0.5, 2.5};
  struct Series {
    std::uint64_t count = 0;
    double seconds = 0;
    std::array<std::uint64_t, kBounds.size()> buckets{};
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, Series> series_;
  std::uint64_t storeErrors_ = 0;
};

}  // namespace server
