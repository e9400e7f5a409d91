#include "app/server/ServerMetrics.h"

#include <cstdio>

namespace server {

void ServerMetrics::Answered(const std::string& route, int status, std::chrono::microseconds took) {
  const double seconds = static_cast<double>(took.count()) / 1e6;
  std::lock_guard lock(mutex_);
  Series& s = series_[{route, status}];
  ++s.count;
  s.seconds += seconds;
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    if (seconds <= kBounds[i]) ++s.buckets[i];
  }
}

void ServerMetrics::StoreError() {
  std::lock_guard lock(mutex_);
  ++storeErrors_;
}

std::uint64_t ServerMetrics::storeErrors() const {
  std::lock_guard lock(mutex_);
  return storeErrors_;
}

std::string ServerMetrics::Text(std::size_t openConnections) const {
  std::lock_guard lock(mutex_);
  std::string out;
  char line[512];
  out += "# HELP skyperch_requests_total Answers by route and HTTP status.\n";
  out += "# TYPE skyperch_requests_total counter\n";
  for (const auto& [key, s] : series_) {
    std::snprintf(line, sizeof line, "skyperch_requests_total{route=\"%s\",status=\"%d\"} %llu\n", key.first.c_str(),
                  key.second, static_cast<unsigned long long>(s.count));
    out += line;
  }
  out += "# HELP skyperch_request_duration_seconds Time from a request's first byte to its answer.\n";
  out += "# TYPE skyperch_request_duration_seconds histogram\n";
  for (const auto& [key, s] : series_) {
    for (std::size_t i = 0; i < kBounds.size(); ++i) {
      std::snprintf(line, sizeof line, "skyperch_request_duration_seconds_bucket{route=\"%s\",status=\"%d\",le=\"%g\"} %llu\n",
                    key.first.c_str(), key.second, kBounds[i], static_cast<unsigned long long>(s.buckets[i]));
      out += line;
    }
    std::snprintf(line, sizeof line,
                  "skyperch_request_duration_seconds_bucket{route=\"%s\",status=\"%d\",le=\"+Inf\"} %llu\n"
                  "skyperch_request_duration_seconds_sum{route=\"%s\",status=\"%d\"} %.6f\n"
                  "skyperch_request_duration_seconds_count{route=\"%s\",status=\"%d\"} %llu\n",
                  key.first.c_str(), key.second, static_cast<unsigned long long>(s.count), key.first.c_str(), key.second,
                  s.seconds, key.first.c_str(), key.second, static_cast<unsigned long long>(s.count));
    out += line;
  }
  out += "# HELP skyperch_store_errors_total Store calls that failed (database down or frozen, file gone).\n";
  out += "# TYPE skyperch_store_errors_total counter\n";
  out += "skyperch_store_errors_total " + std::to_string(storeErrors_) + "\n";
  out += "# HELP skyperch_open_connections Client connections open now.\n";
  out += "# TYPE skyperch_open_connections gauge\n";
  out += "skyperch_open_connections " + std::to_string(openConnections) + "\n";
  return out;
}

}  // namespace server
