// What the operator's scraper reads at /metrics, in the Prometheus text format: answers by
// route and status with their latency, store errors, open connections.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class ServerMetrics {
 public:
  ServerMetrics();
  ~ServerMetrics();
  ServerMetrics(const ServerMetrics&) = delete;
  ServerMetrics& operator=(const ServerMetrics&) = delete;

  // route: one of a fixed set of labels (never a path as sent, so the series stay few).
  void Answered(std::string_view route, int status, std::chrono::microseconds took);
  void StoreError();
  std::uint64_t storeErrors() const;
  // The counts of every thread summed.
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
  struct Entry {
    std::string route;
    int status = 0;
    Series series;
  };
  // One thread's counts: each answering thread counts into its own under a lock nobody else
  // takes until /metrics is read, so answers on different loops never wait for each other.
  struct Shard {
    std::mutex mutex;
    std::vector<Entry> entries;
  };
  Shard& Mine();

  // Tells this instance's shards from those of an instance gone before at the same address.
  const std::uint64_t id_;
  mutable std::mutex shardsMutex_;
  std::vector<std::unique_ptr<Shard>> shards_;
  std::atomic<std::uint64_t> storeErrors_{0};
};

}  // namespace server
