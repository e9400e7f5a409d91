/*
 * Supplies statement text by number, building the two statements that depend on the rank bucket
 * constants. A score's bucket at level 0 is the score shifted right by 8 bits, and each further
 * level shifts 8 more. FillBucketsText counts scores into those buckets, and OwnRankText adds the
 * counts up, so both must shift alike.
 */
#include "app/server/StoreSql.h"

#include <string>

namespace server {
namespace {

std::string Shifted(const std::string& score, int level) {
  return "(" + score + " >> " + std::to_string(kRankShift * (level + 1)) + ")";
}

// Rank: 1 + at each width the buckets above the player's inside the next wider bucket (the
// widest without bound) + the better scores inside the player's narrowest bucket.
std::string OwnRankText() {
  std::string rank = "1";
  // For score 1000, level 0 counts buckets 4 to 255 (scores 1024 to 65535), and level 1 goes on
  // from 65536.
  for (int level = 0; level < kRankLevels; ++level) {
    rank += " + (SELECT COALESCE(SUM(n), 0) FROM rank_buckets WHERE board_id=$1 AND level=" + std::to_string(level) +
            " AND bucket > " + Shifted("s.score", level);
    // The last bucket inside the wider one, written so that no step can overflow.
    if (level + 1 < kRankLevels)
      rank += " AND bucket <= ((" + Shifted("s.score", level + 1) + " << " + std::to_string(kRankShift) + ") + " +
              std::to_string((1 << kRankShift) - 1) + ")";
    rank += ")";
  }
  // For score 1000 this reads only scores 1000 to 1023. Equal scores rank by lower id, the order
  // Top uses.
  rank += " + (SELECT COUNT(*) FROM board_scores WHERE board_id=$1 AND score >= s.score AND score <= ((" +
          Shifted("s.score", 0) + " << " + std::to_string(kRankShift) + ") + " + std::to_string((1 << kRankShift) - 1) +
          ") AND (score > s.score OR user_id < p.id))";
  // The left join keeps a player without a score: the score is null and the rank 0.
  return "SELECT p.id, p.name, p.image, p.phone, p.props, p.skins, p.sex, p.exp, p.gold, p.diamonds, p.gate_all,"
         " s.score, CASE WHEN s.score IS NULL THEN 0 ELSE " +
         rank +
         " END, (SELECT version FROM boards WHERE id=$1)"
         " FROM players p LEFT JOIN board_scores s ON s.board_id=$1 AND s.user_id=p.id WHERE p.id=$2 AND p.realm=$3";
}

}  // namespace

std::string FillBucketsText(const std::string& boardFilter) {
  std::string sql = "INSERT INTO rank_buckets(board_id, level, bucket, n) ";
  for (int level = 0; level < kRankLevels; ++level) {
    if (level > 0) sql += " UNION ALL ";
    sql += "SELECT board_id, " + std::to_string(level) + ", " + Shifted("score", level) +
           ", COUNT(*) FROM board_scores" + boardFilter + " GROUP BY board_id, " + Shifted("score", level);
  }
  return sql;
}

const char* StatementText(Sql s) {
  // Static, so the returned pointers stay valid after the call.
  static const std::string ownRank = OwnRankText();
  static const std::string fill = FillBucketsText(" WHERE board_id=$1");
  if (s == Sql::OwnRank) return ownRank.c_str();
  if (s == Sql::FillBuckets) return fill.c_str();
  // Null for LockBonus, whose text each store supplies.
  return kStatements[static_cast<std::size_t>(s)];
}

}  // namespace server
