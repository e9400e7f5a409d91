// Logs the player in through the host's user centre and hands the user id to the game's
// own server clients. The host answers on its own thread; every answer is moved to the
// main loop before it touches anything. The server clients are reached through the seams'
// LoginClients, which the session connects.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/core/GameSeams.h"

namespace game {

class QuUserManager : public std::enable_shared_from_this<QuUserManager> {
 public:
  void BeginLogin();
  bool GetUserIDIsSuccess() const { return isGetUserIDSuccess; }

  // Routes the flow does not start by itself.
  void GetTokenAndSsoid();
  void GetDeviceUserId();

  const std::optional<std::string>& Token() const { return token; }
  const std::optional<std::string>& Ssoid() const { return ssoid; }
  const std::optional<std::string>& UserId() const { return Uid; }
  int Channel() const { return channel; }
  const std::optional<std::string>& AdId() const { return adId; }
  const std::optional<std::string>& UserName() const { return userName; }
  const std::optional<std::string>& Email() const { return email; }
  const std::optional<std::string>& Mobile() const { return mobile; }

 private:
  // Runs fn on the main loop while this manager still exists.
  std::function<void()> OnMain(std::function<void(QuUserManager&)> fn);
  void LoginSucceeded();
  void IdsAnswered(const std::string& json);
  void ProfileAnswered(const std::string& json);
  void HandOutId(const std::string& id);

  std::optional<std::string> token;
  std::optional<std::string> ssoid;
  std::optional<std::string> Uid;
  int channel = 0;
  std::optional<std::string> adId;
  std::optional<std::string> userName;
  std::optional<std::string> email;
  std::optional<std::string> mobile;
  bool isGetUserIDSuccess = false;
};

}  // namespace game
