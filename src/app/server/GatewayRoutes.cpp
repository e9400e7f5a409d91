// The mini-game gateway: register, leaderboard, score upload, profile changes and random
// nicknames. User ids travel as decimal texts.

#include <algorithm>

#include "app/server/RequestFields.h"
#include "app/server/Routes.h"

namespace server {
namespace {

using nlohmann::json;

// The gateway answers at most this many rows per leaderboard request.
constexpr std::int64_t kMaxRows = 100;

// Register and ImproveUserInfo both answer with this, so a client gets the same fields from
// either. The caller looks up best, which fills both max_score and week_max_score.
json ProfileJson(const Player& p, std::int64_t best) {
  return {{"sub_game_score", json::array()},
          {"user_id", std::to_string(p.id)},
          {"user_name", TextOrNull(p.name)},
          {"user_sex", p.sex},
          {"user_image", TextOrNull(p.image)},
          {"user_exp", p.exp},
          {"user_gold", p.gold},
          {"user_diamonds", p.diamonds},
          {"user_gate_all", p.gateAll},
          {"max_score", best},
          {"daily_share_time", 0},
          {"user_props", TextOrNull(p.props)},
          {"user_skins", TextOrNull(p.skins)},
          {"week_max_score", best}};
}

// Handed to ReadRanks, which needs it to turn rows into JSON. The row's one score goes out under
// two names, max_score and every_day_max_score.
json RankJson(const RankRow& r) {
  return {{"rank", r.rank},
          {"user_id", std::to_string(r.player.id)},
          {"user_name", TextOrNull(r.player.name, kMaxNameBytes)},
          {"user_sex", r.player.sex},
          {"user_image", TextOrNull(r.player.image, kMaxImageBytes)},
          {"user_gate_all", r.player.gateAll},
          {"max_score", r.score},
          {"every_day_max_score", r.score},
          {"user_gold", r.player.gold},
          {"user_exp", r.player.exp}};
}

// Returns an empty text when all three parts of the board's key are acceptable. GetRank and
// UploadGameData share it, so a board that can be written can also be asked for.
std::string BoardProblem(const Board& b) {
  return KeyProblem({{"game", &b.game}, {"season", &b.season}, {"check_point", &b.checkPoint}});
}

// Reads user_id and checks the player exists; answers the failure itself.
std::optional<Player> KnownPlayer(RequestFields& f, RouteContext& ctx, Response& res) {
  // Read after the caller's own fields, so the check below also answers for problems in those;
  // UploadGameData and ImproveUserInfo have no f.ok() check of their own.
  const std::string idText = f.RequiredText("user_id");
  if (!f.ok()) {
    Reply(res, kBadRequest, f.problem(), nullptr, &ctx);
    return std::nullopt;
  }
  std::optional<std::int64_t> id = ParseUserId(idText);
  // An id text that does not parse never reaches the store and is treated like the id of a player
  // who does not exist, not as a malformed request.
  std::optional<Player> p = id ? ctx.store.FindPlayer(Realm::Gateway, *id) : std::nullopt;
  if (!p && StoreFailed()) {
    Reply(res, kStorageError, kTryAgain, nullptr, &ctx);
  } else if (!p) {
    Reply(res, kUnknownUser, "unknown user", nullptr, &ctx);
  }
  return p;
}

void Register(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  const std::string source = f.RequiredText("source");
  const std::string sourceId = f.RequiredText("source_id");
  const std::string game = f.RequiredText("game");
  // The player's language names a new player; a known one keeps the stored name.
  const std::string lang = f.Text("lang").value_or("zh");
  // Stands after the optional lang as well, so a problem recorded while reading it also stops the
  // registration before anything is stored.
  if (!f.ok()) return Reply(res, kBadRequest, f.problem(), nullptr, &ctx);
  if (sourceId.empty() || game.empty()) return Reply(res, kBadValue, "source_id and game must not be empty", nullptr, &ctx);
  if (std::string problem = KeyProblem({{"source", &source}, {"source_id", &sourceId}, {"game", &game}}); !problem.empty())
    return Reply(res, kBadValue, problem, nullptr, &ctx);
  std::optional<Player> p = ctx.store.Register(Realm::Gateway, source, sourceId, game, RandomNickName(lang));
  if (!p) return Reply(res, kStorageError, "cannot register", nullptr, &ctx);
  // The player comes from Register, so a returning one is answered with stored values; only the
  // best score takes a further store call.
  Reply(res, kOk, "ok", ProfileJson(*p, ctx.store.BestScore(Realm::Gateway, p->id)), &ctx);
}

void GetRank(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  Board board;
  board.game = f.RequiredText("game");
  board.season = f.RequiredText("season");
  board.checkPoint = f.RequiredText("check_point");
  const std::int64_t start = f.RequiredInt("start_num");
  const std::int64_t end = f.RequiredInt("end_num");
  // Both values are dropped: neither picks the board nor the rows. The calls stand before the
  // f.ok() check, so a problem they record still refuses the request.
  f.Int("rank_type");
  f.Text("sub_game");
  const std::string idText = f.RequiredText("user_id");
  if (!f.ok()) return Reply(res, kBadRequest, f.problem(), nullptr, &ctx);
  // An id that does not parse is not refused yet. The board and the range are looked at first, and
  // unknown() counts a missing id as an unknown user without a lookup.
  const std::optional<std::int64_t> id = ParseUserId(idText);
  // The rank read finds the player itself; a failed answer looks the player up to say why.
  const auto unknown = [&] { return (!id || !ctx.store.FindPlayer(Realm::Gateway, *id)) && !StoreFailed(); };
  if (std::string problem = BoardProblem(board); !problem.empty()) return Reply(res, kBadValue, problem, nullptr, &ctx);
  // end_num is exclusive here: 0 to 100 is the top hundred.
  if (start < 0 || end <= start) {
    // The order matters: unknown() makes the lookup, and only then can StoreFailed() tell a failed
    // lookup from a known player who sent a bad range.
    if (unknown()) return Reply(res, kUnknownUser, "unknown user", nullptr, &ctx);
    if (StoreFailed()) return Reply(res, kStorageError, kTryAgain, nullptr, &ctx);
    return Reply(res, kBadValue, "bad range", nullptr, &ctx);
  }
  // With an exclusive end no 1 is added: 20 to 30 is 10 rows, and 0 to 500 is cut to 100. As 0 <=
  // start < end holds here, the subtraction cannot overflow. Without an id the read is skipped,
  // and the null result leads to the unknown-user answer below.
  const std::shared_ptr<const RankRead> read =
      id ? ReadRanks(ctx, Realm::Gateway, board, start, std::min(end - start, kMaxRows), *id, RankJson) : nullptr;
  if (!read) {
    // After a failed read the player is not looked up again. When the store is fine and the player
    // exists, the missing result is still reported as a storage error.
    if (!StoreFailed() && unknown()) return Reply(res, kUnknownUser, "unknown user", nullptr, &ctx);
    return Reply(res, kStorageError, kTryAgain, nullptr, &ctx);
  }
  ReplyRank(res, *read, &ctx);
}

void UploadGameData(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  Board board;
  board.game = f.RequiredText("game");
  board.season = f.RequiredText("season");
  board.checkPoint = f.RequiredText("check_point");
  const std::int64_t score = f.RequiredInt("check_point_score");
  // What the client reports in these fields is read and dropped; only check_point_score is passed
  // on for storing. The gold, experience and diamonds in the answer come from the stored player
  // instead.
  for (const char* key : {"user_exp", "user_gold", "user_diamonds", "max_score", "user_gate_count", "day_max_score"})
    f.Int(key);
  std::optional<Player> p = KnownPlayer(f, ctx, res);
  if (!p) return;
  // Checked after the player, so a request with both an unknown user and a bad board is answered
  // with the unknown user.
  if (std::string problem = BoardProblem(board); !problem.empty()) return Reply(res, kBadValue, problem, nullptr, &ctx);
  // The player's values are captured by copy because p ends with this handler, while the callback
  // may run later. They are the values found at the lookup above. ctx is captured by reference and
  // must outlive the callback.
  UploadLater(ctx, res, Realm::Gateway, board, p->id, score,
              [&ctx, exp = p->exp, gold = p->gold, diamonds = p->diamonds, gateAll = p->gateAll](
                  Response& answer, std::optional<std::int64_t> best) {
                if (!best) return Reply(answer, kStorageError, "cannot store score", nullptr, &ctx);
                // Every upload is answered so: written without a document.
                ReplyNumbers(answer,
                             {{"day_max_score", *best},
                              {"max_score", *best},
                              {"user_diamonds", diamonds},
                              {"user_gate_all", gateAll},
                              {"user_gold", gold},
                              {"user_level", 1},
                              {"user_now_exp", exp},
                              {"user_upgrade_exp", 0},
                              {"week_max_score", *best}},
                             &ctx);
              });
}

void ImproveUserInfo(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  ProfileChange c;
  c.name = f.Text("user_name");
  // The sex arrives as text here, not as a number as in the account service, so it is kept aside
  // until it has been checked and converted.
  const std::optional<std::string> sex = f.Text("user_sex");
  c.image = f.Text("user_image");
  c.phone = f.Text("user_phone");
  c.props = f.Text("user_props");
  c.skins = f.Text("user_skins");
  c.exp = f.Int("user_exp");
  std::optional<Player> p = KnownPlayer(f, ctx, res);
  if (!p) return;
  if (sex) {
    // Compares whole texts, so "01", " 1" and an empty text are refused. Past this line just three
    // values are left, which is why the conversion below needs no error case.
    if (*sex != "0" && *sex != "1" && *sex != "2") return Reply(res, kBadValue, "user_sex must be 0, 1 or 2", nullptr, &ctx);
    c.sex = *sex == "0" ? 0 : (*sex == "1" ? 1 : 2);
  }
  // Runs once the change is complete, and before the store is touched, so a refused profile leaves
  // the stored one as it was.
  if (std::string problem = ProfileProblem(c); !problem.empty()) return Reply(res, kBadValue, problem, nullptr, &ctx);
  std::optional<Player> changed = ctx.store.ChangeProfile(Realm::Gateway, p->id, c);
  if (!changed) return Reply(res, kStorageError, "cannot store profile", nullptr, &ctx);
  // Answers with the player returned by the store, not with p, which was read before the change
  // and would show the old values.
  Reply(res, kOk, "ok", ProfileJson(*changed, ctx.store.BestScore(Realm::Gateway, p->id)), &ctx);
}

// Needs no user_id and does not use the store. The lang parameter is passed on as received,
// without the "zh" that Register puts in for a missing one.
void RandomName(RouteContext& ctx, const Request& req, Response& res) {
  Reply(res, kOk, "ok", RandomNickName(req.Param("lang")), &ctx);
}

}  // namespace

// Each entry ties a method and path to its handler. All are POST with fields in the body except
// the nickname, a GET that takes its input from the request's parameters.
std::vector<Route> GatewayRoutes() {
  return {{"POST", "/mini/register", Register},
          {"POST", "/mini/rank/get_rank", GetRank},
          {"POST", "/mini/rank/upload_game_data", UploadGameData},
          {"POST", "/mini/improve_user_base_info", ImproveUserInfo},
          {"GET", "/tool/random/nick_name", RandomName}};
}

}  // namespace server
