// Several instances on one PostgreSQL database: uploads queued on two stores at once are
// stored in batches whose answers and ranks are those of one upload after the other, and a
// leaderboard answered from an instance's memory shows another instance's upload within the
// stated bound and the instance's own writes at once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <nlohmann/json.hpp>

#include "TestStores.h"
#include "app/server/PostgresStore.h"
#include "app/server/ReferenceServer.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kGame = "Skyperch20220928";
const server::Board kBoard{kGame, "01", "Default"};

// A fresh database's address, or empty with why.
std::string FreshDatabase(std::string& why) {
  teststores::TempPostgres* pg = teststores::TempPostgres::Shared(why);
  return pg ? pg->NewDatabase() : std::string();
}

// Waits for every answer of UploadScoreLater.
class Answers {
 public:
  server::UploadDone Slot(std::optional<std::int64_t>& best) {
    {
      std::lock_guard lock(mutex_);
      ++waiting_;
    }
    return [this, &best](std::optional<std::int64_t> b, const std::string&) {
      std::lock_guard lock(mutex_);
      best = b;
      if (--waiting_ == 0) done_.notify_all();
    };
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, 30s, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  int waiting_ = 0;
};

TEST(PostgresBatches, UploadsQueuedOnTwoInstancesAnswerAndRankAsIfOneAfterTheOther) {
  if (teststores::PostgresBinaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (tools/install-deps.sh adds it)";
  std::string why;
  const std::string where = FreshDatabase(why);
  ASSERT_FALSE(where.empty()) << why;
  std::unique_ptr<server::ServerStore> stores[2];
  for (auto& s : stores) {
    s = server::OpenStore(where, 4, why);
    ASSERT_TRUE(s) << why;
  }
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 40; ++i) {
    const auto p = stores[0]->Register(server::Realm::Gateway, "android", "b" + std::to_string(i), kGame, "n");
    ASSERT_TRUE(p);
    ids.push_back(p->id);
  }
  // Scores across bucket edges of every width, negative ones and ties included; each player's
  // uploads go to one instance, in order, so each answer is the best so far.
  const std::vector<std::int64_t> edges = {-65537, -256, -1, 0, 1, 255, 256, 65535, 65536, 5'000'000, 1LL << 24,
                                           (1LL << 40) + 3, (1LL << 48) - 1, 1LL << 56};
  std::mt19937_64 random(11);
  struct Sent {
    std::size_t player;
    std::int64_t score;
    std::optional<std::int64_t> best;
  };
  std::vector<std::unique_ptr<Sent>> sent;
  Answers answers;
  std::optional<std::int64_t> unknownBest = 7;
  for (int round = 0; round < 6; ++round) {
    for (std::size_t p = 0; p < ids.size(); ++p) {
      // Two in a row for some players, so one batch holds both.
      for (int again = 0; again < (p % 3 == 0 ? 2 : 1); ++again) {
        const std::int64_t score = edges[random() % edges.size()] + static_cast<std::int64_t>(random() % 3);
        sent.push_back(std::make_unique<Sent>(Sent{p, score, std::nullopt}));
        stores[p % 2]->UploadScoreLater(server::Realm::Gateway, kBoard, ids[p], score, answers.Slot(sent.back()->best));
      }
    }
    if (round == 2) {
      stores[0]->UploadScoreLater(server::Realm::Gateway, kBoard, ids.back() + 1000, 99, answers.Slot(unknownBest));
    }
  }
  ASSERT_TRUE(answers.Wait());
  EXPECT_FALSE(unknownBest) << "an unknown player's upload was stored";

  std::map<std::size_t, std::int64_t> best;
  for (const auto& s : sent) {
    const auto it = best.find(s->player);
    const std::int64_t expected = it == best.end() ? s->score : std::max(it->second, s->score);
    best[s->player] = expected;
    ASSERT_TRUE(s->best) << "player " << s->player << " score " << s->score;
    EXPECT_EQ(*s->best, expected) << "player " << s->player << " score " << s->score;
  }
  // The board in rank order: higher score first, the older player first on a tie.
  std::vector<std::size_t> order;
  for (std::size_t p = 0; p < ids.size(); ++p) order.push_back(p);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return best[a] != best[b] ? best[a] > best[b] : ids[a] < ids[b];
  });
  for (auto& store : stores) {
    std::int64_t topVersion = -1;
    const std::vector<server::RankRow> top = store->Top(server::Realm::Gateway, kBoard, 0, 100, &topVersion);
    ASSERT_EQ(top.size(), ids.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
      EXPECT_EQ(top[r].player.id, ids[order[r]]) << "row " << r;
      EXPECT_EQ(top[r].score, best[order[r]]) << "row " << r;
      std::int64_t ownVersion = -1;
      const std::optional<server::RankRow> own = store->OwnRank(server::Realm::Gateway, kBoard, ids[order[r]], &ownVersion);
      ASSERT_TRUE(own);
      EXPECT_EQ(own->rank, static_cast<std::int64_t>(r + 1)) << "player " << order[r];
      EXPECT_EQ(ownVersion, topVersion);
    }
    EXPECT_GT(topVersion, 0);
  }
}

TEST(PostgresBatches, ABatchReachingTheTopHundredMovesTheBoardsVersionAndOneBelowItNeedNot) {
  if (teststores::PostgresBinaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (tools/install-deps.sh adds it)";
  std::string why;
  const std::string where = FreshDatabase(why);
  ASSERT_FALSE(where.empty()) << why;
  const std::unique_ptr<server::ServerStore> store = server::OpenStore(where, 1, why);
  ASSERT_TRUE(store) << why;
  // 300 players with scores up to 10,000,000: the hundredth is far above 1,000.
  ASSERT_TRUE(store->SeedScores(server::Realm::Gateway, kBoard, 300, 5));
  std::int64_t version = -1;
  ASSERT_EQ(store->Top(server::Realm::Gateway, kBoard, 0, 100, &version).size(), 100u);
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE(round);
    const auto fresh = store->Register(server::Realm::Gateway, "android", "low" + std::to_string(round), kGame, "n");
    ASSERT_TRUE(fresh);
    // Below the hundredth: the rows stay as they were, and so does the version.
    ASSERT_TRUE(store->UploadScore(server::Realm::Gateway, kBoard, fresh->id, round));
    std::int64_t below = -1;
    const std::int64_t hundredth = store->Top(server::Realm::Gateway, kBoard, 0, 100, &below).back().score;
    EXPECT_EQ(below, version);
    // One past the hundredth, from a player below it, then a new best of all: both change
    // the rows, so the version moves.
    const std::vector<server::RankRow> next = store->Top(server::Realm::Gateway, kBoard, 100, 1);
    ASSERT_EQ(next.size(), 1u);
    for (const auto& [id, score] : {std::pair{next[0].player.id, hundredth + 1}, std::pair{fresh->id, std::int64_t{20'000'000} + round}}) {
      ASSERT_TRUE(store->UploadScore(server::Realm::Gateway, kBoard, id, score));
      std::int64_t after = -1;
      const std::vector<server::RankRow> rows = store->Top(server::Realm::Gateway, kBoard, 0, 100, &after);
      EXPECT_GT(after, version) << "score " << score;
      version = after;
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const server::RankRow& r) { return r.player.id == id; }));
    }
  }
}

// Until a store has heard from the database once, it keeps nothing.
bool Watching(server::ServerStore& store) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (store.ChangeStamp() < 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  return store.ChangeStamp() >= 0;
}

TEST(PostgresBatches, AFoundPlayerShowsAProfileChangeAtOnceHereAndWithinTheBoundElsewhere) {
  if (teststores::PostgresBinaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (tools/install-deps.sh adds it)";
  std::string why;
  const std::string where = FreshDatabase(why);
  ASSERT_FALSE(where.empty()) << why;
  std::unique_ptr<server::ServerStore> stores[2];
  for (auto& s : stores) {
    s = server::OpenStore(where, 4, why);
    ASSERT_TRUE(s) << why;
    ASSERT_TRUE(Watching(*s));
  }
  const auto p = stores[0]->Register(server::Realm::Gateway, "android", "f", kGame, "first");
  ASSERT_TRUE(p);
  for (int i = 0; i < 10; ++i) {
    // Found twice on each, so each answers from what it keeps; uploads between leave it.
    for (auto& s : stores) {
      for (int k = 0; k < 2; ++k) ASSERT_TRUE(s->FindPlayer(server::Realm::Gateway, p->id));
      ASSERT_TRUE(s->UploadScore(server::Realm::Gateway, kBoard, p->id, i));
    }
    server::ProfileChange change;
    change.name = "name" + std::to_string(i);
    ASSERT_TRUE(stores[i % 2]->ChangeProfile(server::Realm::Gateway, p->id, change));
    const auto here = stores[i % 2]->FindPlayer(server::Realm::Gateway, p->id);
    ASSERT_TRUE(here);
    EXPECT_EQ(here->name, change.name) << "on the instance that changed it";
    std::this_thread::sleep_for(server::PostgresStore::kStampFreshFor + 50ms);
    const auto there = stores[1 - i % 2]->FindPlayer(server::Realm::Gateway, p->id);
    ASSERT_TRUE(there);
    EXPECT_EQ(there->name, change.name) << "on the other instance";
  }
}

json Post(int port, const std::string& path, const json& body) {
  httplib::Client c("127.0.0.1", port);
  auto r = c.Post(path.c_str(), body.dump(), "application/json");
  if (!r || r->status != 200) return json();
  return json::parse(r->body, nullptr, false);
}

json Rank(int port, const std::string& id) {
  return Post(port, "/mini/rank/get_rank",
              {{"user_id", id}, {"start_num", 0}, {"end_num", 100}, {"game", kGame}, {"rank_type", 4}, {"season", "01"}, {"sub_game", nullptr}, {"check_point", "Default"}});
}

json Upload(int port, const std::string& id, std::int64_t score) {
  return Post(port, "/mini/rank/upload_game_data",
              {{"user_id", id}, {"game", kGame}, {"sub_game", nullptr}, {"season", "01"}, {"check_point", "Default"}, {"check_point_score", score}});
}

// Two instances on one fresh database, and a player of each.
class PostgresInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    if (teststores::PostgresBinaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (tools/install-deps.sh adds it)";
    std::string why;
    server::ServerSettings s;
    s.store = FreshDatabase(why);
    ASSERT_FALSE(s.store.empty()) << why;
    for (auto& srv : servers) {
      srv = std::make_unique<server::ReferenceServer>(s);
      ASSERT_TRUE(srv->Start()) << srv->error();
    }
    for (int i = 0; i < 2; ++i) {
      const json a = Post(servers[0]->port(), "/mini/register", {{"source", "android"}, {"source_id", "c" + std::to_string(i)}, {"game", kGame}});
      ASSERT_EQ(a["code"], 0) << a.dump();
      ids[i] = a["data"]["user_id"].get<std::string>();
    }
    // Until the store has heard from the database once, nothing is answered from memory.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (servers[1]->store().ChangeStamp() < 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_GE(servers[1]->store().ChangeStamp(), 0);
  }
  int port(int i) const { return servers[i]->port(); }

  std::unique_ptr<server::ReferenceServer> servers[2];
  std::string ids[2];
};

TEST_F(PostgresInstances, AnotherInstancesUploadIsReadWithinTheStatedBound) {
  ASSERT_EQ(Upload(port(0), ids[0], 10)["code"], 0);
  for (std::int64_t score : {50, 70, 90}) {
    // Read twice on the second instance, so the answer is the one it keeps.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Rank(port(1), ids[1])["code"], 0);
    ASSERT_EQ(Upload(port(0), ids[0], score)["code"], 0);
    std::this_thread::sleep_for(server::PostgresStore::kStampFreshFor + 50ms);
    const json a = Rank(port(1), ids[0]);
    ASSERT_EQ(a["code"], 0) << a.dump();
    EXPECT_EQ(a["data"]["my_rank"]["max_score"], score);
    ASSERT_FALSE(a["data"]["all_rank"].empty());
    EXPECT_EQ(a["data"]["all_rank"][0]["max_score"], score);
    // The other player's view, kept from before the upload, is not served again either.
    const json b = Rank(port(1), ids[1]);
    ASSERT_EQ(b["code"], 0) << b.dump();
    ASSERT_FALSE(b["data"]["all_rank"].empty());
    EXPECT_EQ(b["data"]["all_rank"][0]["max_score"], score);
  }
}

TEST_F(PostgresInstances, AnInstancesOwnWritesAreReadAtOnce) {
  for (std::int64_t score = 100; score < 2100; score += 100) {
    ASSERT_EQ(Rank(port(1), ids[0])["code"], 0);
    ASSERT_EQ(Rank(port(1), ids[0])["code"], 0);
    ASSERT_EQ(Upload(port(1), ids[0], score)["code"], 0);
    const json a = Rank(port(1), ids[0]);
    ASSERT_EQ(a["code"], 0) << a.dump();
    EXPECT_EQ(a["data"]["my_rank"]["max_score"], score);
    ASSERT_FALSE(a["data"]["all_rank"].empty());
    EXPECT_EQ(a["data"]["all_rank"][0]["max_score"], score);
  }
  // A profile change shows in the rows too.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(Rank(port(1), ids[1])["code"], 0);
    const std::string name = "renamed" + std::to_string(i);
    ASSERT_EQ(Post(port(1), "/mini/improve_user_base_info", {{"user_id", ids[0]}, {"user_name", name}})["code"], 0);
    const json a = Rank(port(1), ids[1]);
    ASSERT_EQ(a["code"], 0) << a.dump();
    ASSERT_FALSE(a["data"]["all_rank"].empty());
    EXPECT_EQ(a["data"]["all_rank"][0]["user_name"], name);
  }
}

}  // namespace
