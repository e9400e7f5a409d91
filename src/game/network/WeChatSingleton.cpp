/*
 * Fetches a player's bonus record, signs and posts payouts, and asks for a pending payout's
 * removal. Address and phrase are copied from NetworkConfig when the client is created, so later
 * changes need a reset. Calls without a runner return silently, and payouts also need the phrase.
 * Answers share one parser, but each method passes failures to its callback differently.
 */
#include "game/network/WeChatSingleton.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkConfig.h"

namespace game {
namespace {


std::int64_t ToIntOrZero(const std::string& s) {
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number: "42" gives 42, while "42x" stops early and gives 0, as do an
  // empty text and one too large for 64 bits.
  return (ec == std::errc{} && p == s.data() + s.size()) ? v : 0;
}

// The id goes into a query, so it is percent-encoded: a text such as "1&userId=2" must not
// add members of its own.
std::string QueryEscape(const std::string& s) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  // The byte must be unsigned: isalnum does not accept negative values, and c >> 4 indexes kHex.
  // '&' is 0x26 and becomes "%26", so "1&userId=2" becomes "1%26userId%3D2".
  for (const unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Without the signing phrase no payout can be signed, so none is sent; the login record and
// the delete carry no signature and go out without it.
bool Refused(const WeChatSingleton& w, const char* operation) {
  if (!w.m_key.empty()) return false;
  engine::Log::Error(std::string(operation) + " refused: no bonus signing phrase is configured");
  return true;
}

bool CheckLogged(const std::optional<WeChatStruct>& a) {
  if (!a) {
    engine::Log::Error("数据无法解析");
    return false;
  }
  if (a->code != 0) {
    engine::Log::Error("Code:" + std::to_string(a->code) + "Msg:" + a->msg.value_or(""));
    return false;
  }
  return true;
}

}  // namespace

void WeChatSingleton::OnServiceCreated() {
  m_Path = NetworkConfig::Current().bonusBase;
  m_key = NetworkConfig::Current().bonusKey;
}

std::string WeChatSingleton::UserMd5(const std::string& text) { return engine::Md5HexUpper(text); }

std::string WeChatSingleton::SignHandle(std::int64_t amount, std::int64_t userId) const {
  // Amount, id and phrase are joined without separators in this order: amount 100 and user 7 hash
  // "1007" followed by the phrase. The digest is then lowered, since UserMd5 returns upper case.
  std::string sign = UserMd5(std::to_string(amount) + std::to_string(userId) + m_key);
  std::transform(sign.begin(), sign.end(), sign.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return sign;
}

void WeChatSingleton::WeChatLogin(const std::string& userId, Callback callback) {
  if (!mono) return;
  mono->GetData(m_Path + "/login/get_wx_login_user_msg?user_id=" + QueryEscape(userId), [callback](const std::string& text) {
    const std::optional<WeChatStruct> a = ParseWeChatStruct(text);
    // The stored record changes only on a good answer; a failure keeps the previous one. Unset
    // texts become empty.
    if (CheckLogged(a)) {
      WeChatSingleton& self = Instance();
      self.user_Id = ToIntOrZero(a->data.user_id.value_or(""));
      self.nick_name = a->data.nick_name.value_or("");
      self.head_image = a->data.head_image.value_or("");
      self.share_code = a->data.share_code.value_or("");
      self.download_url = a->data.download_url.value_or("");
      self.max_amount = a->data.max_amount;
      self.total_amount = a->data.total_amount;
    }
    if (callback) callback(a);
  });
}

void WeChatSingleton::WeChatTakeBonus(std::int64_t userId, std::int64_t amount, bool isOpen, Callback callback) {
  if (!mono || Refused(*this, "WeChatTakeBonus")) return;
  TakeBonusStruct r;
  r.user_id = userId;
  r.amount = amount;
  // Signs the same two values that were put into r, so the signature matches the numbers being
  // sent.
  r.sign = SignHandle(amount, userId);
  r.is_open = isOpen;
  mono->PostData(m_Path + "/api/wechat/take_bonus", ToJson(r), [callback](const std::string& text) {
    const std::optional<WeChatStruct> a = ParseWeChatStruct(text);
    const bool good = CheckLogged(a);
    if (callback) callback(good ? a : std::nullopt);
  });
}

void WeChatSingleton::WeChatTakeBonusDelete(std::int64_t userId, Callback callback) {
  if (!mono) return;
  mono->GetData(m_Path + "/api/wechat/take_bonus/delete?userId=" + std::to_string(userId),
                [callback](const std::string& text) {
                  // Passes the parsed answer on without checking or logging its code, so the
                  // callback has to test for a non-zero code itself.
                  if (callback) callback(ParseWeChatStruct(text));
                });
}

}  // namespace game
