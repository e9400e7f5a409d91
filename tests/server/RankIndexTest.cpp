// The in-memory board order of the SQLite store, against a plain sorted model: loads, raised
// and new scores (enough to split and empty its runs), ties broken by the older player, ranks,
// ranges across runs and the top-n test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "app/server/RankIndex.h"

namespace {

using server::RankIndex;
using Entry = RankIndex::Entry;

// The model is keyed by user, so the board order is rebuilt on each call. Map keys are unique, so
// score falling and then user rising is a total order: two entries never compare as equal, and
// std::sort, which is not stable, has one possible result.
std::vector<Entry> Sorted(const std::map<std::int64_t, std::int64_t>& scores) {
  std::vector<Entry> all;
  for (const auto& [user, score] : scores) all.push_back(Entry{score, user});
  std::sort(all.begin(), all.end(),
            [](const Entry& a, const Entry& b) { return a.score != b.score ? a.score > b.score : a.user < b.user; });
  return all;
}

// An ASSERT here returns from this helper alone, which is why callers wrap it in
// ASSERT_NO_FATAL_FAILURE. The whole order is compared row by row first; the lookups below then
// sample 50 random places, since checking each player by each method would be slow on large
// boards.
void ExpectSame(const RankIndex& index, const std::map<std::int64_t, std::int64_t>& model, std::mt19937_64& random) {
  const std::vector<Entry> want = Sorted(model);
  ASSERT_EQ(index.size(), want.size());
  // Asks for five rows more than the board has, so the count must be cut at the end and a surplus
  // entry would show up in the size check.
  const std::vector<Entry> got = index.Range(0, static_cast<std::int64_t>(want.size()) + 5);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].user, want[i].user) << "at " << i;
    ASSERT_EQ(got[i].score, want[i].score) << "at " << i;
  }
  // On an empty board size() - 1 would wrap round to the largest size_t, and the lookups below
  // would index past the end.
  if (want.empty()) return;
  std::uniform_int_distribution<std::size_t> at(0, want.size() - 1);
  for (int i = 0; i < 50; ++i) {
    const std::size_t k = at(random);
    EXPECT_EQ(index.RankOf(want[k].user), static_cast<std::int64_t>(k) + 1);
    EXPECT_EQ(index.ScoreOf(want[k].user), want[k].score);
    // A range starting anywhere, crossing runs.
    const std::vector<Entry> part = index.Range(static_cast<std::int64_t>(k), 700);
    // The second argument of Range is a count, not an end: with 3000 players and k = 2500, only
    // 500 rows are left of the 700 asked for.
    ASSERT_EQ(part.size(), std::min<std::size_t>(700, want.size() - k));
    EXPECT_EQ(part.front().user, want[k].user);
    EXPECT_EQ(part.back().user, want[k + part.size() - 1].user);
    // The limits k and k + 1 stand on both sides of the player's rank. For k = 4 the rank is 5, so
    // within 4 is false and within 5 is true; for k = 0 the limit 0 must hold nobody.
    for (const std::int64_t n : {std::int64_t{1}, std::int64_t{100}, static_cast<std::int64_t>(k),
                                 static_cast<std::int64_t>(k) + 1}) {
      EXPECT_EQ(index.Within(want[k].user, n), static_cast<std::int64_t>(k) < n) << "rank " << k + 1 << " within " << n;
    }
  }
}

struct Case {
  const char* name;
  std::int64_t loaded;    // players loaded at first
  std::int64_t maxScore;  // a small range makes many ties
  int sets;
};

class RankIndexTest : public ::testing::TestWithParam<Case> {};

TEST_P(RankIndexTest, FollowsASortedModelThroughLoadsAndRaises) {
  const Case& c = GetParam();
  // Seeded from the case, so a failure repeats with the same draws. ExpectSame takes from the same
  // generator, so adding or removing a check changes the scores that follow.
  std::mt19937_64 random(c.loaded * 31 + c.maxScore);
  std::uniform_int_distribution<std::int64_t> scores(0, c.maxScore);
  std::map<std::int64_t, std::int64_t> model;
  std::vector<Entry> load;
  for (std::int64_t user = 1; user <= c.loaded; ++user) {
    model[user] = scores(random);
    load.push_back(Entry{model[user], user});
  }
  // Load is handed entries in no useful order and has to sort them itself.
  std::shuffle(load.begin(), load.end(), random);
  RankIndex index;
  index.Load(load);
  ASSERT_NO_FATAL_FAILURE(ExpectSame(index, model, random));
  // Raises of loaded players, and new players, as uploads bring them.
  std::uniform_int_distribution<std::int64_t> users(1, c.loaded + c.sets / 4 + 1);
  for (int i = 0; i < c.sets; ++i) {
    const std::int64_t user = users(random);
    // A score here never falls below the player's last one. Two sets in three may repeat it
    // unchanged, while each third one adds a point: with 40 in the model and a draw of 12, i = 4
    // sets 40 again and i = 3 sets 41. The count() test keeps model[user] from inserting a new
    // player while the old score is read.
    const std::int64_t score = std::max(model.count(user) ? model[user] : 0, scores(random)) + (i % 3 == 0 ? 1 : 0);
    index.Set(user, score);
    model[user] = score;
    if (i % 997 == 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectSame(index, model, random)) << "after " << i + 1 << " sets";
    }
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSame(index, model, random));
  EXPECT_EQ(index.RankOf(-5), 0);
  // The largest user drawn is loaded + sets / 4 + 1, so this id was never set: 3000 against at
  // most 751 in the "empty" case.
  EXPECT_FALSE(index.ScoreOf(c.loaded + c.sets));
  EXPECT_FALSE(index.Within(-5, 100));
  EXPECT_TRUE(index.Range(static_cast<std::int64_t>(model.size()), 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Boards, RankIndexTest,
                         ::testing::Values(Case{"empty", 0, 1'000'000, 3000}, Case{"ties", 3000, 40, 6000},
                                           Case{"wide", 5000, 1'000'000'000'000, 8000},
                                           // Raises pile every player into the few top runs.
                                           Case{"climbing", 2000, 2'000'000, 9000}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RankIndex, AnEqualScoreRanksTheOlderPlayerFirst) {
  RankIndex index;
  index.Load({{500, 9}, {500, 3}, {700, 12}, {500, 5}});
  const std::vector<Entry> rows = index.Range(0, 10);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].user, 12);
  EXPECT_EQ(rows[1].user, 3);
  EXPECT_EQ(rows[2].user, 5);
  EXPECT_EQ(rows[3].user, 9);
  // Moves a listed player from last place to first, so the old entry must go and those above it
  // shift down by one.
  index.Set(9, 700);  // ties the leader, and is older
  EXPECT_EQ(index.RankOf(9), 1);
  EXPECT_EQ(index.RankOf(12), 2);
  EXPECT_EQ(index.RankOf(3), 3);
  EXPECT_TRUE(index.Within(12, 2));
  EXPECT_FALSE(index.Within(12, 1));
}

}  // namespace
