// The bonus service: a player's bonus record, signed payout requests and the removal of a
// pending payout. A payout is signed with MD5(amount + user id + phrase) in lower-case hex.
// The signature carries no nonce and no separator, so the digits of (1, 31) and (13, 1) sign
// alike: the store keeps each sign with the (user, amount) it first paid and refuses it for
// any other, and a repeat of a pending payout answers that payout instead of paying twice.
// The account's budget bounds what any replay can move.
#include <openssl/evp.h>

#include "app/server/RequestFields.h"
#include "app/server/Routes.h"

namespace server {
namespace {

using nlohmann::json;

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// Compares without stopping at the first difference, so timing tells nothing of the sign.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

json AccountJson(const BonusAccount& a) {
  return {{"user_id", std::to_string(a.userId)}, {"nick_name", a.nickName}, {"head_image", a.headImage}, {"share_code", a.shareCode}, {"download_url", a.downloadUrl}, {"max_amount", a.maxAmount}, {"total_amount", a.totalAmount}};
}

void LoginMsg(RouteContext& ctx, const Request& req, Response& res) {
  const std::optional<std::int64_t> id = ParseUserId(req.Param("user_id"));
  std::optional<BonusAccount> a = id ? ctx.store.Bonus(*id) : std::nullopt;
  if (!a && StoreFailed()) return Reply(res, kStorageError, kTryAgain, nullptr);
  if (!a) return Reply(res, kUnknownUser, "unknown user", nullptr);
  Reply(res, kOk, "ok", AccountJson(*a));
}

void TakeBonus(RouteContext& ctx, const Request& req, Response& res) {
  RequestFields f(req.body);
  const std::int64_t id = f.RequiredInt("user_id");
  const std::int64_t amount = f.RequiredInt("amount");
  const std::string sign = f.RequiredText("sign");
  const bool isOpen = f.RequiredBool("is_open");
  if (!f.ok()) return Reply(res, kBadRequest, f.problem(), nullptr);
  if (ctx.bonusKey.empty()) return Reply(res, kBonusOff, "payouts are off: no signing phrase configured", nullptr);
  if (amount <= 0 || id <= 0) return Reply(res, kBadValue, "amount and user_id must be positive", nullptr);
  if (!SameText(sign, Md5Hex(std::to_string(amount) + std::to_string(id) + ctx.bonusKey)))
    return Reply(res, kBadSign, "bad sign", nullptr);
  std::string reason;
  std::optional<BonusAccount> a = ctx.store.TakeBonus(id, amount, isOpen, sign, reason);
  if (!a) {
    if (StoreFailed() || reason == "storage error") return Reply(res, kStorageError, kTryAgain, nullptr);
    const int code = reason == "unknown user" ? kUnknownUser : (reason == "amount not available" ? kNotAvailable : kBadSign);
    return Reply(res, code, reason, nullptr);
  }
  Reply(res, kOk, "ok", AccountJson(*a));
}

void DeleteBonus(RouteContext& ctx, const Request& req, Response& res) {
  const std::optional<std::int64_t> id = ParseUserId(req.Param("userId"));
  std::optional<BonusAccount> a = id ? ctx.store.DeletePendingBonus(*id) : std::nullopt;
  if (!a && StoreFailed()) return Reply(res, kStorageError, kTryAgain, nullptr);
  if (!a) return Reply(res, kUnknownUser, "unknown user", nullptr);
  Reply(res, kOk, "ok", AccountJson(*a));
}

}  // namespace

std::vector<Route> BonusRoutes() {
  return {{"GET", "/login/get_wx_login_user_msg", LoginMsg},
          {"POST", "/api/wechat/take_bonus", TakeBonus},
          {"GET", "/api/wechat/take_bonus/delete", DeleteBonus}};
}

}  // namespace server
