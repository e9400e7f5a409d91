// The stores' connection pool: the limit holds under many threads, a failed open frees its
// slot for the next caller, and an unusable connection is closed rather than handed out again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "app/server/ConnectionPool.h"

namespace {

struct FakeConnection {
  explicit FakeConnection(int n) : number(n) {}
  int number;
  bool healthy = true;
};

using Pool = server::ConnectionPool<FakeConnection>;

TEST(ServerStorePool, LimitHoldsUnderThreads) {
  std::atomic<int> opened{0}, inUse{0}, most{0};
  Pool pool(3, [&] { return std::make_unique<FakeConnection>(++opened); });
  std::vector<std::jthread> threads;
  for (int t = 0; t < 12; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        Pool::Lease c(pool);
        ASSERT_TRUE(c);
        const int now = ++inUse;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::yield();
        --inUse;
      }
    });
  }
  threads.clear();
  EXPECT_LE(most.load(), 3);
  EXPECT_LE(opened.load(), 3);
}

TEST(ServerStorePool, FailedOpenFreesItsSlot) {
  bool fail = true;
  int opened = 0;
  Pool pool(1, [&]() -> std::unique_ptr<FakeConnection> {
    if (fail) return nullptr;
    return std::make_unique<FakeConnection>(++opened);
  });
  {
    Pool::Lease c(pool);
    EXPECT_FALSE(c);
  }
  fail = false;
  Pool::Lease c(pool);  // would wait forever if the failed open still held the only slot
  ASSERT_TRUE(c);
  EXPECT_EQ(c->number, 1);
}

TEST(ServerStorePool, FailedOpenWakesAWaiter) {
  std::binary_semaphore letFail{0};
  std::atomic<int> calls{0};
  Pool pool(1, [&]() -> std::unique_ptr<FakeConnection> {
    if (++calls == 1) {
      letFail.acquire();  // the first open holds the only slot until told to fail
      return nullptr;
    }
    return std::make_unique<FakeConnection>(7);
  });
  bool firstGot = true, secondGot = false;
  std::jthread first([&] { firstGot = static_cast<bool>(Pool::Lease(pool)); });
  while (calls.load() == 0) std::this_thread::yield();
  std::jthread second([&] { secondGot = static_cast<bool>(Pool::Lease(pool)); });
  // Give the second caller time to start waiting; without the wake-up it would wait forever.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  letFail.release();
  first.join();
  second.join();
  EXPECT_FALSE(firstGot);
  EXPECT_TRUE(secondGot);
}

TEST(ServerStorePool, UnhealthyConnectionIsNotReused) {
  int opened = 0;
  Pool pool(
      1, [&] { return std::make_unique<FakeConnection>(++opened); },
      [](const FakeConnection& c) { return c.healthy; });
  {
    Pool::Lease c(pool);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->number, 1);
  }
  {
    Pool::Lease c(pool);
    EXPECT_EQ(c->number, 1);  // a healthy one comes back
    c->healthy = false;
  }
  Pool::Lease c(pool);  // the broken one's slot is free again
  ASSERT_TRUE(c);
  EXPECT_EQ(c->number, 2);
}

}  // namespace
