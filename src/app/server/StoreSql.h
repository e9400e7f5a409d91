// The stores' statements, in one text with $N parameters (SQLite takes them as ?N). The
// rank statements (top rows, own rank, cut-off, buckets, board versions) are PostgreSQL's
// only: SQLite keeps each board's order in memory.
// Each is prepared once per database connection; values are always bound, never pasted in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <string>

#include "app/server/ServerStore.h"

namespace server {

static_assert(kRankLevels == 6 && kRankShift == 8, "the upload functions in the migrations spell the bucket widths out");

enum class Sql : std::size_t {
  FindPlayer,        // $1 realm, $2 id
  FindPlayerId,      // $1 realm, $2 source, $3 source id, $4 game
  ChangeProfile,     // $1 realm, $2 id, $3.. the new values or null
  BumpPlayerBoards,  // $1 user id: boards showing the player's texts change version
  FindBoard,         // $1 realm, $2 game, $3 season, $4 check point
  BoardVersion,      // $1 board
  Score,             // $1 board, $2 user
  Top,               // $1 board, $2 limit, $3 offset
  OwnRank,           // $1 board, $2 user, $3 realm
  BestScore,         // $1 realm, $2 user
  Bonus,             // $1 user
  AddBonus,          // $1 user, $2 nick name, $3 head image, $4 share code, $5 max amount
  LockBonus,         // $1 user (a row lock where the database has them)
  PendingPayout,     // $1 user, $2 amount, $3 sign: a row while that payout is pending
  UseSign,           // $1 sign, $2 user, $3 amount: the (user, amount) the sign belongs to
  Pay,               // $1 user, $2 amount, $3 is open, $4 sign
  AddToBonus,        // $1 user, $2 amount: only while the account can afford it
  DropPending,       // $1 user
  ClearPending,      // $1 user
  Setting,           // $1 name
  SettingVersion,    // $1 name
  PutSetting,        // $1 name, $2 value
  ClearBuckets,      // $1 board
  FillBuckets,       // $1 board
  BumpBoard,         // $1 board
  InsertPlayer,      // $1 realm, $2 source, $3 source id, $4 game, $5 name; the new id or no row
  InsertBoard,       // $1 realm, $2 game, $3 season, $4 check point
  InsertScore,       // $1 board, $2 user, $3 score
  UpdateScore,       // $1 board, $2 user, $3 score
  BucketDown,        // $1 board, $2 level, $3 bucket
  BucketUp,          // $1 board, $2 level, $3 bucket
  Cutoff,            // $1 board: the hundredth score
  SeedPlayer,        // $1 realm, $2 source id, $3 game, $4 name; the new id
  SeedScore,         // $1 board, $2 user, $3 score
  PlayerKnown,       // $1 realm, $2 id: a row when the player exists
  Count
};

// Indexed by Sql.
inline constexpr std::array<const char*, static_cast<std::size_t>(Sql::Count)> kStatements = {
    "SELECT p.id, p.name, p.image, p.phone, p.props, p.skins, p.sex, p.exp, p.gold, p.diamonds, p.gate_all"
    " FROM players p WHERE p.realm=$1 AND p.id=$2",

    "SELECT id FROM players WHERE realm=$1 AND source=$2 AND source_id=$3 AND game=$4",

    // COALESCE keeps a column whose new value was not sent (bound as null).
    "UPDATE players SET name=COALESCE($3, name), image=COALESCE($4, image), phone=COALESCE($5, phone),"
    " props=COALESCE($6, props), skins=COALESCE($7, skins), sex=COALESCE($8, sex), exp=COALESCE($9, exp)"
    " WHERE realm=$1 AND id=$2",

    "UPDATE boards SET version=version+1 WHERE id IN (SELECT board_id FROM board_scores WHERE user_id=$1)",

    "SELECT id FROM boards WHERE realm=$1 AND game=$2 AND season=$3 AND check_point=$4",

    "SELECT version FROM boards WHERE id=$1",

    "SELECT score FROM board_scores WHERE board_id=$1 AND user_id=$2",

    // The version rides along in every row, so the rows and their version are one snapshot.
    "SELECT s.score, p.id, p.name, p.image, p.phone, p.props, p.skins, p.sex, p.exp, p.gold, p.diamonds, p.gate_all,"
    " b.version FROM board_scores s JOIN players p ON p.id = s.user_id JOIN boards b ON b.id = s.board_id"
    " WHERE s.board_id=$1 ORDER BY s.score DESC, s.user_id ASC LIMIT $2 OFFSET $3",

    nullptr,  // generated: OwnRankText

    "SELECT COALESCE(MAX(s.score), 0) FROM board_scores s JOIN boards b ON b.id = s.board_id"
    " WHERE s.user_id=$2 AND b.realm=$1",

    "SELECT user_id, nick_name, head_image, share_code, download_url, max_amount, total_amount, pending_amount"
    " FROM bonus_accounts WHERE user_id=$1",

    "INSERT INTO bonus_accounts(user_id, nick_name, head_image, share_code, download_url, max_amount,"
    " total_amount, pending_amount) VALUES($1, $2, $3, $4, '', $5, 0, 0) ON CONFLICT DO NOTHING",

    nullptr,  // per store

    "SELECT 1 FROM bonus_payouts WHERE user_id=$1 AND amount=$2 AND sign=$3 AND pending=1",

    // A sign stays with the first (user, amount) it paid; the row lock orders two instances
    // paying the same sign. Signs kept before their pair was recorded take the next one.
    "INSERT INTO used_signs(sign, user_id, amount) VALUES($1, $2, $3) ON CONFLICT(sign) DO UPDATE"
    " SET user_id = COALESCE(used_signs.user_id, excluded.user_id), amount = COALESCE(used_signs.amount, excluded.amount)"
    " RETURNING user_id, amount",

    "INSERT INTO bonus_payouts(user_id, amount, is_open, sign) VALUES($1, $2, $3, $4)",

    "UPDATE bonus_accounts SET total_amount = total_amount + $2, pending_amount = pending_amount + $2"
    " WHERE user_id=$1 AND $2 <= max_amount - total_amount",

    "DELETE FROM bonus_payouts WHERE user_id=$1 AND pending=1",

    "UPDATE bonus_accounts SET total_amount = total_amount - pending_amount, pending_amount = 0 WHERE user_id=$1",

    "SELECT value, version FROM settings WHERE name=$1",

    "SELECT version FROM settings WHERE name=$1",

    "INSERT INTO settings(name, version, value) VALUES($1, 1, $2)"
    " ON CONFLICT(name) DO UPDATE SET version = settings.version + 1, value = excluded.value",

    "DELETE FROM rank_buckets WHERE board_id=$1",

    nullptr,  // generated: FillBucketsText

    "UPDATE boards SET version=version+1 WHERE id=$1",

    "INSERT INTO players(realm, source, source_id, game, name, image) VALUES($1, $2, $3, $4, $5, '0')"
    " ON CONFLICT DO NOTHING RETURNING id",

    "INSERT INTO boards(realm, game, season, check_point, version) VALUES($1, $2, $3, $4, 1) ON CONFLICT DO NOTHING",

    "INSERT INTO board_scores(board_id, user_id, score) VALUES($1, $2, $3)",

    "UPDATE board_scores SET score=$3 WHERE board_id=$1 AND user_id=$2",

    "UPDATE rank_buckets SET n = n - 1 WHERE board_id=$1 AND level=$2 AND bucket=$3",

    "INSERT INTO rank_buckets(board_id, level, bucket, n) VALUES($1, $2, $3, 1)"
    " ON CONFLICT(board_id, level, bucket) DO UPDATE SET n = rank_buckets.n + 1",

    "SELECT score FROM board_scores WHERE board_id=$1 ORDER BY score DESC, user_id ASC LIMIT 1 OFFSET 99",

    "INSERT INTO players(realm, source, source_id, game, name, image) VALUES($1, 'seed', $2, $3, $4, '0') RETURNING id",

    "INSERT INTO board_scores(board_id, user_id, score) VALUES($1, $2, $3)"
    " ON CONFLICT(board_id, user_id) DO UPDATE SET score = CASE WHEN excluded.score > board_scores.score"
    " THEN excluded.score ELSE board_scores.score END",

    "SELECT 1 FROM players WHERE realm=$1 AND id=$2"
};

// The statement's text, the generated ones included.
const char* StatementText(Sql s);
// Counts every score of the boards boardFilter picks (" WHERE ..." or empty) into rank_buckets.
std::string FillBucketsText(const std::string& boardFilter);

// The realm's number in the tables.
inline int RealmId(Realm r) { return r == Realm::Gateway ? 1 : 2; }

// What a new bonus account may be paid in all.
inline constexpr std::int64_t kNewBonusMaxAmount = 100;

// Board numbers by board, remembered by a store: a board is never renamed or removed, so its
// number never changes once made.
class BoardNumbers {
 public:
  std::optional<std::int64_t> Find(Realm realm, const Board& b) const {
    std::shared_lock lock(mutex_);
    const auto it = numbers_.find(Key(realm, b));
    if (it == numbers_.end()) return std::nullopt;
    return it->second;
  }
  void Put(Realm realm, const Board& b, std::int64_t number) {
    std::unique_lock lock(mutex_);
    if (numbers_.size() > 100'000) numbers_.clear();
    numbers_[Key(realm, b)] = number;
  }

 private:
  static std::string Key(Realm realm, const Board& b) {
    // Lengths first, so no text can run into the next.
    std::string key = std::to_string(RealmId(realm));
    for (const std::string* t : {&b.game, &b.season, &b.checkPoint}) key += ':' + std::to_string(t->size()) + ':' + *t;
    return key;
  }
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::int64_t> numbers_;
};

// The name the word list is kept under in the settings table.
inline constexpr const char* kWordListSetting = "word_list";

}  // namespace server
