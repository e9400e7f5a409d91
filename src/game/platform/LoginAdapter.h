// The proxy through which the host's user centre answers a login request, and the game-side
// listener kept beside it. The host may call it on its own thread; it passes the call on
// unchanged there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace game {

using LoginSuccessFn = std::function<void(int action, const std::string& json)>;
using LoginFailedFn = std::function<void(int action, const std::string& json, int code)>;

class IUserCenterApiListener {
 public:
  virtual ~IUserCenterApiListener() = default;
  virtual void onSuccess(int action, const std::string& json) = 0;
  virtual void onFailed(int action, const std::string& json, int code) = 0;
};

class UserCenterApiListener final : public IUserCenterApiListener {
 public:
  UserCenterApiListener(LoginSuccessFn success, LoginFailedFn failed)
      : onSuccessCallback(std::move(success)), onFailedCallback(std::move(failed)) {}
  void onSuccess(int action, const std::string& json) override {
    if (onSuccessCallback) onSuccessCallback(action, json);
  }
  void onFailed(int action, const std::string& json, int code) override {
    if (onFailedCallback) onFailedCallback(action, json, code);
  }
  LoginSuccessFn onSuccessCallback;
  LoginFailedFn onFailedCallback;
};

class LoginAdapter {
 public:
  static constexpr std::string_view kInterfaceName = "com.velto.nimboplayer.listen.UserCenterApiListener";

  LoginAdapter(LoginSuccessFn success, LoginFailedFn failed, std::shared_ptr<IUserCenterApiListener> l)
      : onSuccessCallback(std::move(success)), onFailedCallback(std::move(failed)), listener(std::move(l)) {}
  void onSuccess(int action, const std::string& json) const {
    if (onSuccessCallback) onSuccessCallback(action, json);
  }
  void onFailed(int action, const std::string& json, int code) const {
    if (onFailedCallback) onFailedCallback(action, json, code);
  }

  const LoginSuccessFn onSuccessCallback;
  const LoginFailedFn onFailedCallback;
  const std::shared_ptr<IUserCenterApiListener> listener;
};

}  // namespace game
