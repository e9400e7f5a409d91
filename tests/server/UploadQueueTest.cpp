// The upload writer: what is queued while a commit runs goes in the next commit together, each
// caller hears back only after the commit of its own batch, and a failed commit fails every
// upload it held, each caller learning why.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/server/UploadQueue.h"

namespace {

using server::QueuedUpload;
using server::UploadQueue;

const server::Board kBoard{"g", "01", "Default"};

// A commit that holds its first batch until released, recording every batch it got.
struct GatedCommit {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool fail = false;
  std::vector<std::vector<std::int64_t>> batches;  // the ids of each batch
  std::atomic<int> answered{0};

  void operator()(const std::vector<QueuedUpload*>& batch) {
    std::unique_lock lock(mutex);
    std::vector<std::int64_t> ids;
    for (const QueuedUpload* u : batch) ids.push_back(u->id);
    batches.push_back(ids);
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    if (fail) {
      server::NoteStoreFailure("disk on fire");
      return;
    }
    for (QueuedUpload* u : batch) u->best = u->score;
  }
};

struct Case {
  const char* name;
  bool fail;
};

class UploadQueueTest : public ::testing::TestWithParam<Case> {};

TEST_P(UploadQueueTest, WhatQueuesDuringACommitIsTheNextBatchAndIsAnsweredAfterIt) {
  GatedCommit gate;
  gate.fail = GetParam().fail;
  constexpr int kLater = 12;
  std::vector<std::optional<std::int64_t>> results(kLater + 1);
  std::vector<std::string> failures(kLater + 1);
  {
    UploadQueue queue([&](const std::vector<QueuedUpload*>& b) { gate(b); });
    std::vector<std::thread> callers;
    const auto call = [&](int i) {
      callers.emplace_back([&, i] {
        server::ClearStoreFailure();
        results[i] = queue.Upload(server::Realm::Gateway, kBoard, i, 1000 + i);
        failures[i] = server::StoreFailure();
        ++gate.answered;
      });
    };
    call(0);
    {
      // The first batch is held in its commit; everything after it queues meanwhile.
      std::unique_lock lock(gate.mutex);
      gate.changed.wait(lock, [&] { return gate.batches.size() == 1; });
    }
    for (int i = 1; i <= kLater; ++i) call(i);
    // Give the callers time to queue; none may be answered while the commit is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(gate.answered.load(), 0);
    {
      std::lock_guard lock(gate.mutex);
      gate.open = true;
    }
    gate.changed.notify_all();
    for (std::thread& t : callers) t.join();
  }
  ASSERT_EQ(gate.batches.size(), 2u);
  EXPECT_EQ(gate.batches[0], std::vector<std::int64_t>{0});
  EXPECT_EQ(gate.batches[1].size(), static_cast<std::size_t>(kLater));
  for (int i = 0; i <= kLater; ++i) {
    SCOPED_TRACE(i);
    if (GetParam().fail) {
      EXPECT_FALSE(results[i]);
      EXPECT_EQ(failures[i], "disk on fire");
    } else {
      EXPECT_EQ(results[i], 1000 + i);
      EXPECT_EQ(failures[i], "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commits, UploadQueueTest,
                         ::testing::Values(Case{"committed", false}, Case{"failed", true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
