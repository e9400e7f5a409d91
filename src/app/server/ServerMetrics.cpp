/*
 * Counts answers in a shard per thread and adds the shards up when the text is asked for. Answered
 * gets its shard from Mine and updates the entry for its route and status; Text merges equal
 * entries of different shards, then prints the sums. Text holds shardsMutex_ while it takes a
 * shard's mutex; Mine has released shardsMutex_ before Answered locks the shard, so the two cannot
 * deadlock. Store errors bypass the shards in one atomic.
 */
#include "app/server/ServerMetrics.h"

#include <cstdio>
#include <map>
#include <utility>

namespace server {
namespace {

std::atomic<std::uint64_t> nextId{1};

}  // namespace

ServerMetrics::ServerMetrics() : id_(nextId++) {}

ServerMetrics::~ServerMetrics() = default;

// The lookup needs no lock because the list belongs to the thread. The shard pointer stays good
// while shards_ grows, since the vector moves the unique_ptrs and not the shards. A thread whose
// entry was dropped gets a second shard; the first stays in shards_, so Text still counts it.
ServerMetrics::Shard& ServerMetrics::Mine() {
  // The shards this thread counts into, by instance; a loop thread serves one instance.
  struct Known {
    std::uint64_t id;
    Shard* shard;
  };
  thread_local std::vector<Known> known;
  for (const Known& k : known) {
    // Ids are compared before the pointer is used: an entry of a destroyed instance holds a
    // dangling shard, and its id does not come again.
    if (k.id == id_) return *k.shard;
  }
  std::lock_guard lock(shardsMutex_);
  shards_.push_back(std::make_unique<Shard>());
  // Instances long gone leave their entries; a few are kept.
  if (known.size() >= 8) known.erase(known.begin());
  known.push_back({id_, shards_.back().get()});
  return *shards_.back();
}

void ServerMetrics::Answered(std::string_view route, int status, std::chrono::microseconds took) {
  const double seconds = static_cast<double>(took.count()) / 1e6;
  Shard& shard = Mine();
  std::lock_guard lock(shard.mutex);
  Entry* e = nullptr;
  for (Entry& o : shard.entries) {
    if (o.status == status && o.route == route) {
      e = &o;
      break;
    }
  }
  if (!e) e = &shard.entries.emplace_back(Entry{std::string(route), status, {}});
  Series& s = e->series;
  ++s.count;
  s.seconds += seconds;
  // Buckets are cumulative, as the format wants: 0.003 s adds one to the seven buckets from 0.005
  // up. An answer of 3 s is in none of them and shows in +Inf alone, which is printed from count.
  for (std::size_t i = 0; i < kBounds.size(); ++i) {
    if (seconds <= kBounds[i]) ++s.buckets[i];
  }
}

void ServerMetrics::StoreError() { ++storeErrors_; }

std::uint64_t ServerMetrics::storeErrors() const { return storeErrors_; }

std::string ServerMetrics::Text(std::size_t openConnections) const {
  // Sorted by route, then status, so the output order does not depend on which thread answered
  // first.
  std::map<std::pair<std::string, int>, Series> series;
  {
    std::lock_guard lock(shardsMutex_);
    for (const std::unique_ptr<Shard>& shard : shards_) {
      std::lock_guard shardLock(shard->mutex);
      for (const Entry& e : shard->entries) {
        Series& sum = series[{e.route, e.status}];
        sum.count += e.series.count;
        sum.seconds += e.series.seconds;
        for (std::size_t i = 0; i < kBounds.size(); ++i) sum.buckets[i] += e.series.buckets[i];
      }
    }
  }
  std::string out;
  // Longer output would be cut at 511 characters, and the last format below puts the route in
  // three times, so labels must stay short. They are printed unescaped.
  char line[512];
  out += "# HELP skyperch_requests_total Answers by route and HTTP status.\n";
  out += "# TYPE skyperch_requests_total counter\n";
  for (const auto& [key, s] : series) {
    std::snprintf(line, sizeof line, "skyperch_requests_total{route=\"%s\",status=\"%d\"} %llu\n", key.first.c_str(),
                  key.second, static_cast<unsigned long long>(s.count));
    out += line;
  }
  out += "# HELP skyperch_request_duration_seconds Time from a request's first byte to its answer.\n";
  out += "# TYPE skyperch_request_duration_seconds histogram\n";
  for (const auto& [key, s] : series) {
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
  out += "skyperch_store_errors_total " + std::to_string(storeErrors_.load()) + "\n";
  out += "# HELP skyperch_open_connections Client connections open now.\n";
  out += "# TYPE skyperch_open_connections gauge\n";
  out += "skyperch_open_connections " + std::to_string(openConnections) + "\n";
  return out;
}

}  // namespace server
