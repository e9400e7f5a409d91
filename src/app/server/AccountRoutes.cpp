// The account and ranking server: login by source id, leaderboards by rank type, scores,
// profile changes and the server-side word check. User ids travel as integers.

#include <algorithm>

#include "app/server/RequestFields.h"
#include "app/server/Routes.h"

namespace server {
namespace {

using nlohmann::json;

// A wider request is cut to this many rows instead of being refused: with start_num 0 and end_num
// 499, Rank asks for 100 rows.
constexpr std::int64_t kMaxRows = 100;
constexpr const char* kGame = "pbhqe";

// Rank and Score both build their board here, so a score sent with rank_type 3 goes to the board
// "rank-3" that a read with rank_type 3 looks at. A change to the text would part new scores from
// those already stored.
Board RankBoard(std::int64_t rankType) { return {kGame, "rank-" + std::to_string(rankType), ""}; }

json RankJson(const RankRow& r) {
  return {{"rank", r.rank},
          {"user_id", r.player.id},
          {"user_name", TextOrNull(r.player.name, kMaxNameBytes)},
          {"user_sex", r.player.sex},
          {"user_image", TextOrNull(r.player.image, kMaxImageBytes)},
          {"rank_score", r.score}};
}

// Reads user_id after the caller has read its own fields, so the f.ok() check covers those too;
// Score and BaseInfo rely on this and make no check of their own. An empty result means res
// already holds the answer, and the caller must just return.
std::optional<Player> KnownPlayer(RequestFields& f, RouteContext& ctx, Response& res) {
  const std::int64_t id = f.RequiredInt("user_id");
  if (!f.ok()) {
    Reply(res, kBadRequest, f.problem(), nullptr);
    return std::nullopt;
  }
  std::optional<Player> p = ctx.store.FindPlayer(Realm::Account, id);
  // An empty player alone does not tell a failed read from an absent user. Asking StoreFailed()
  // first keeps a storage error from being reported as an unknown user.
  if (!p && StoreFailed()) {
    Reply(res, kStorageError, kTryAgain, nullptr);
  } else if (!p) {
    Reply(res, kUnknownUser, "unknown user", nullptr);
  }
  return p;
}

void Login(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  const std::string source = f.RequiredText("source");
  const std::string sourceId = f.RequiredText("source_id");
  const std::string game = f.RequiredText("game");
  if (!f.ok()) return Reply(res, kBadRequest, f.problem(), nullptr);
  // RequiredText settles only that the fields are there, so empty values are turned away here,
  // before they could become part of a player's key.
  if (sourceId.empty() || game.empty()) return Reply(res, kBadValue, "source_id and game must not be empty", nullptr);
  if (std::string problem = KeyProblem({{"source", &source}, {"source_id", &sourceId}, {"game", &game}}); !problem.empty())
    return Reply(res, kBadValue, problem, nullptr);
  // One call serves new and returning players, and isNew in the result tells them apart. The
  // random name is drawn on every login, since it is not known beforehand whether the player
  // exists.
  std::optional<Player> p = ctx.store.Register(Realm::Account, source, sourceId, game, RandomNickName());
  if (!p) return Reply(res, kStorageError, "cannot log in", nullptr);
  // This single number fills max_score, week_max_score and day_max_score alike.
  const std::int64_t best = ctx.store.BestScore(Realm::Account, p->id);
  Reply(res, kOk, "ok",
        {{"user_id", p->id},
         {"is_new", p->isNew},
         {"user_name", TextOrNull(p->name)},
         {"user_sex", p->sex},
         {"user_phone", TextOrNull(p->phone)},
         {"user_image", TextOrNull(p->image)},
         {"user_level", 1},
         {"user_gate_all", p->gateAll},
         {"user_upgrade_exp", 0},
         {"user_now_exp", p->exp},
         {"user_gold", p->gold},
         {"user_diamonds", p->diamonds},
         {"user_props", TextOrNull(p->props)},
         {"user_skins", TextOrNull(p->skins)},
         {"max_score", best},
         {"week_max_score", best},
         {"daily_share_time", 0},
         {"day_max_score", best}});
}

void Rank(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  const std::int64_t start = f.RequiredInt("start_num");
  const std::int64_t end = f.RequiredInt("end_num");
  const std::int64_t type = f.RequiredInt("rank_type");
  const std::int64_t id = f.RequiredInt("user_id");
  if (!f.ok()) return Reply(res, kBadRequest, f.problem(), nullptr);
  // The rank read finds the player itself; a failed answer looks the player up to say why.
  const auto unknown = [&] { return !ctx.store.FindPlayer(Realm::Account, id) && !StoreFailed(); };
  // end_num is inclusive here: 0 to 99 is the top hundred.
  if (start < 0 || end < start) {
    // unknown() has to run before StoreFailed() is asked: it makes the lookup whose outcome the
    // next line tests. A false result means either that the player exists or that the lookup
    // failed.
    if (unknown()) return Reply(res, kUnknownUser, "unknown user", nullptr);
    if (StoreFailed()) return Reply(res, kStorageError, kTryAgain, nullptr);
    return Reply(res, kBadValue, "bad range", nullptr);
  }
  const Board board = RankBoard(type);
  // end - start + 1 overflows for the widest ranges; those ask for the most rows anyway.
  const std::int64_t rowCount = end - start >= kMaxRows ? kMaxRows : end - start + 1;
  const std::shared_ptr<const RankRead> read = ReadRanks(ctx, Realm::Account, board, start, rowCount, id, RankJson);
  if (!read) {
    // Here StoreFailed() comes first, as ReadRanks has already used the store: after a failed read
    // no second lookup is made. If the lookup itself fails, unknown() is false and the storage
    // error below is the answer.
    if (!StoreFailed() && unknown()) return Reply(res, kUnknownUser, "unknown user", nullptr);
    return Reply(res, kStorageError, kTryAgain, nullptr);
  }
  ReplyRank(res, *read);
}

void Score(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  const std::int64_t type = f.RequiredInt("rank_type");
  const std::int64_t score = f.RequiredInt("score");
  std::optional<Player> p = KnownPlayer(f, ctx, res);
  if (!p) return;
  // The callback captures nothing and writes only to the Response handed to it, so it does not
  // depend on this handler's locals. The best score goes out as text, "1200" and not 1200.
  UploadLater(ctx, res, Realm::Account, RankBoard(type), p->id, score, [](Response& answer, std::optional<std::int64_t> best) {
    if (!best) return Reply(answer, kStorageError, "cannot store score", nullptr);
    Reply(answer, kOk, "ok", std::to_string(*best));
  });
}

void BaseInfo(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  // Fields that were not sent stay empty in the change. They are read before KnownPlayer so that
  // its check also sees problems found in them.
  ProfileChange c;
  c.name = f.Text("user_name");
  c.phone = f.Text("user_phone");
  c.image = f.Text("user_image");
  c.sex = f.Int("user_sex");
  std::optional<Player> p = KnownPlayer(f, ctx, res);
  if (!p) return;
  if (std::string problem = ProfileProblem(c); !problem.empty()) return Reply(res, kBadValue, problem, nullptr);
  // Tested only when sent; a request without user_sex passes.
  if (c.sex && (*c.sex < 0 || *c.sex > 2)) return Reply(res, kBadValue, "user_sex must be 0, 1 or 2", nullptr);
  if (!ctx.store.ChangeProfile(Realm::Account, p->id, c)) return Reply(res, kStorageError, "cannot store profile", nullptr);
  Reply(res, kOk, "ok", "ok");
}

void WordsCheck(RouteContext& ctx, const Request& req, Response& res) {
  // A missing text is refused, while an empty one goes on to the word check. The data of this
  // refusal is an empty string, where the other handlers send null.
  if (!req.HasParam("text")) return Reply(res, kBadRequest, "text is missing", "");
  const std::string text = req.Param("text");
  if (ctx.Sensitive(text)) return Reply(res, kSensitive, "sensitive word", "sensitive word");
  Reply(res, kOk, "ok", "ok");
}

}  // namespace

// The game's name in two of the paths is a literal of its own, apart from kGame; changing one does
// not change the other.
std::vector<Route> AccountRoutes() {
  return {{"POST", "/users/login_by_source_id_0", Login},
          {"POST", "/rank/pbhqe", Rank},
          {"POST", "/upload_game_score/pbhqe", Score},
          {"POST", "/users/improve_user_baseI_info_0", BaseInfo},
          {"POST", "/common/words_check", WordsCheck}};
}

}  // namespace server
