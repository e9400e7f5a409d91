// The client of the bonus service on the account server: a player's bonus login record,
// signed payout requests and the removal of a pending payout. No screen calls it yet. The
// signing phrase is configuration without a value in the repository; without it every bonus
// request is refused here with a log line and never sent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/core/Services.h"
#include "game/network/NetRecords.h"

namespace game {

class NetMono;

class WeChatSingleton : public Service<WeChatSingleton> {
 public:
  using Callback = std::function<void(const std::optional<WeChatStruct>&)>;


  NetMono* mono = nullptr;
  std::string m_Path;  // the bonus service's base address
  std::string m_key;   // the signing phrase; never sent, never logged
  // The login record last received.
  std::int64_t user_Id = 0;
  std::string nick_name, head_image, share_code, download_url;
  std::int64_t max_amount = 0, total_amount = 0;

  void SetMono(NetMono* m) { mono = m; }
  // The callback receives the parsed answer in every case, nothing when it did not parse.
  void WeChatLogin(const std::string& userId, Callback callback);
  // The callback receives the answer when it parsed with code 0, nothing otherwise.
  void WeChatTakeBonus(std::int64_t userId, std::int64_t amount, bool isOpen, Callback callback);
  void WeChatTakeBonusDelete(std::int64_t userId, Callback callback);
  // MD5 of the UTF-8 text as 32 upper-case hexadecimal digits.
  static std::string UserMd5(const std::string& text);

 private:
  friend class ServiceStore;
  void OnServiceCreated();
  std::string SignHandle(std::int64_t amount, std::int64_t userId) const;
};

}  // namespace game
