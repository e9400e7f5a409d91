// The SQLite store's own ways: a player's several uploads in one commit are written once
// while each caller hears the best as of its own upload, and the board order it keeps in
// memory is rebuilt from the file at open, also from a file of the last layout.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/server/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using server::Realm;

const server::Board kBoard{"Skyperch20220928", "01", "Default"};

class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skyperch_sqlite_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "store.sqlite";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs statements on a connection of the test's own.
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // The first column of the first row of a query on a connection of the test's own.
  std::int64_t Number(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* q = nullptr;
    std::int64_t n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return n;
  }

  fs::path dir, file;
};

TEST_F(SqliteStoreTest, APlayersUploadsInOneCommitEachHearTheBestAsOfThemselves) {
  server::SqliteStore store(file, 4);
  ASSERT_TRUE(store.ok()) << store.error();
  const std::int64_t x = store.Register(Realm::Gateway, "android", "x", kBoard.game, "x")->id;
  const std::int64_t y = store.Register(Realm::Gateway, "android", "y", kBoard.game, "y")->id;
  ASSERT_TRUE(store.UploadScore(Realm::Gateway, kBoard, x, 20));

  struct Upload {
    std::int64_t id, score;
    std::optional<std::int64_t> want;  // nullopt: refused (an unknown player)
  };
  const Upload uploads[] = {
      {x, 10, 20},        // below the stored best
      {x, 50, 50},        // raises it
      {y, 30, 30},        // another player between
      {x, 90, 90},        // raises it again
      {x, 70, 90},        // a later, lower one keeps the batch's best so far
      {999'999, 40, {}},  // no such player: refused, the others stored
      {x, 95, 95},
  };
  std::mutex mutex;
  std::condition_variable answered;
  std::vector<std::optional<std::optional<std::int64_t>>> got(std::size(uploads));
  std::vector<std::string> failures(std::size(uploads));
  {
    // Another connection holds the file's write lock, so the writer waits in its first
    // commit while the rest queue for the next one.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (std::size_t i = 0; i < std::size(uploads); ++i) {
      store.UploadScoreLater(Realm::Gateway, kBoard, uploads[i].id, uploads[i].score,
                             [&, i](std::optional<std::int64_t> best, const std::string& why) {
                               std::lock_guard lock(mutex);
                               got[i] = best;
                               failures[i] = why;
                               answered.notify_all();
                             });
      if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
      std::lock_guard lock(mutex);
      for (const auto& g : got) EXPECT_FALSE(g) << "answered before its commit";
    }
    sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& g : got) {
        if (!g) return false;
      }
      return true;
    }));
  }
  for (std::size_t i = 0; i < std::size(uploads); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(*got[i], uploads[i].want);
    EXPECT_EQ(failures[i].empty(), uploads[i].want.has_value()) << failures[i];
  }
  const std::optional<server::RankRow> mine = store.OwnRank(Realm::Gateway, kBoard, x, nullptr);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->score, 95);
  EXPECT_EQ(mine->rank, 1);
  EXPECT_EQ(store.OwnRank(Realm::Gateway, kBoard, y, nullptr)->rank, 2);
}

TEST_F(SqliteStoreTest, TheOrderIsRebuiltAtOpenAlsoFromAFileOfTheLastLayout) {
  std::int64_t first = 0;
  {
    server::SqliteStore store(file, 2);
    ASSERT_TRUE(store.ok()) << store.error();
    for (int i = 0; i < 5; ++i) {
      const std::int64_t id = store.Register(Realm::Gateway, "android", "p" + std::to_string(i), kBoard.game, "p")->id;
      if (i == 0) first = id;
      ASSERT_EQ(store.UploadScore(Realm::Gateway, kBoard, id, 100 + i), 100 + i);
    }
  }
  // As the last layout left it: version 3, with its rank index and bucket counts, and scores
  // the order in memory never saw.
  Exec(
      "PRAGMA user_version=3;"
      "CREATE INDEX board_scores_by_rank ON board_scores(board_id, score DESC, user_id);"
      "CREATE TABLE rank_buckets (board_id INTEGER NOT NULL, level INTEGER NOT NULL, bucket INTEGER NOT NULL,"
      " n INTEGER NOT NULL, PRIMARY KEY(board_id, level, bucket)) WITHOUT ROWID;"
      "UPDATE board_scores SET score = 500 WHERE user_id = " +
      std::to_string(first) + ";");
  server::SqliteStore store(file, 2);
  ASSERT_TRUE(store.ok()) << store.error();
  const std::vector<server::RankRow> rows = store.Top(Realm::Gateway, kBoard, 0, 10, nullptr);
  ASSERT_EQ(rows.size(), 5u);
  const std::int64_t want[] = {500, 104, 103, 102, 101};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].rank, static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(rows[i].score, want[i]);
  }
  EXPECT_EQ(rows[0].player.id, first);
  EXPECT_EQ(store.OwnRank(Realm::Gateway, kBoard, first + 1, nullptr)->rank, 5);
  // The schema is current, and the next upload goes in the order as well.
  ASSERT_EQ(store.UploadScore(Realm::Gateway, kBoard, first + 1, 300), 300);
  EXPECT_EQ(store.OwnRank(Realm::Gateway, kBoard, first + 1, nullptr)->rank, 2);
  EXPECT_EQ(Number("PRAGMA user_version"), 4);
  EXPECT_EQ(Number("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('rank_buckets', 'board_scores_by_rank')"), 0);
}

}  // namespace
