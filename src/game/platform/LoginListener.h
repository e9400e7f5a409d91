// What the native SDK's account login answers, and a delegate form of its listener.
#pragma once

#include <functional>
#include <string>

namespace game {

// Carries the result of a successful login; until filled, the timestamp is 0 and both strings are
// empty.
struct LoginInfo {
  int timestamp = 0;
  std::string token;
  std::string openId;
};

class LoginListener {
 public:
  virtual ~LoginListener() = default;
  virtual void OnLoginSuccess(const LoginInfo& info) = 0;
  virtual void OnLoginFailure(const std::string& reason) = 0;
};

// Lets a caller pass two functions instead of deriving a class. Each answer is forwarded on the
// calling thread, and an empty function is skipped, so either outcome may be left unhandled.
class LoginListenerDelegate final : public LoginListener {
 public:
  LoginListenerDelegate(std::function<void(const LoginInfo&)> success,
                        std::function<void(const std::string&)> failure)
      : success_(std::move(success)), failure_(std::move(failure)) {}
  void OnLoginSuccess(const LoginInfo& info) override {
    if (success_) success_(info);
  }
  void OnLoginFailure(const std::string& reason) override {
    if (failure_) failure_(reason);
  }

 private:
  std::function<void(const LoginInfo&)> success_;
  std::function<void(const std::string&)> failure_;
};

}  // namespace game
