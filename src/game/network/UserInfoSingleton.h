// The client of the account and ranking server: logs the device in by its source id, and
// offers a leaderboard query, score and profile submissions and a server-side word check.
// Only the login is used by the game (from the account login flow). Requests go through the
// runner (NetMono); without it, or before the login gave a user id, nothing is sent.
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

class UserInfoSingleton : public Service<UserInfoSingleton> {
 public:

  NetMono* mono = nullptr;
  std::string m_Path;  // the account server's base address
  std::string source = "android";
  std::string source_id;
  std::string game = "pbhqe";
  std::int64_t user_Id = 0;
  std::string user_name;
  std::string user_image;
  RankBackData m_Data1, m_Data2;  // the last leaderboards of rank type 1 and 0

  void SetMono(NetMono* m);
  void SetSourceID(const std::string& id) { source_id = id; }
  void BeginNetwordLogin();
  void RankRequest(std::int64_t rankType, std::function<void(const RankBackData&)> callback);
  void SubmitScore(std::int64_t score, std::int64_t rankType);
  void SubmitBase(std::int64_t avatar);
  // The callback receives the parsed answer, or nothing when it failed.
  void SubmitName(const std::string& name, std::function<void(const std::optional<SubmitBaseInfoResule>&)> callback);
  // The callback receives true when the text passed the check.
  void SensitiveWordCheck(const std::string& text, std::function<void(bool)> callback);

  void SetUserID(std::int64_t id) { user_Id = id; }
  std::int64_t GetUserID() const { return user_Id; }
  void SetUserName(const std::string& name) { user_name = name; }
  const std::string& GetUserName() const { return user_name; }

 private:
  friend class ServiceStore;
  void OnServiceCreated();
  std::string GetUnrealUid() const;
  void NetWordLogin(const std::string& text);
};

}  // namespace game
