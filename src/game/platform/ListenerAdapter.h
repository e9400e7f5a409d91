// The proxy through which the host reports a rewarded video's result, and the game-side
// listener kept beside it. The host may call it on its own thread; it passes the call on
// unchanged there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace game {

class ICallAndroidListener {
 public:
  virtual ~ICallAndroidListener() = default;
  virtual void CallBack(const std::string& parameter) = 0;
};

class OpenAdListener final : public ICallAndroidListener {
 public:
  explicit OpenAdListener(std::function<void(const std::string&)> cb) : callback(std::move(cb)) {}
  void CallBack(const std::string& parameter) override {
    if (callback) callback(parameter);
  }
  std::function<void(const std::string&)> callback;
};

class ListenerAdapter {
 public:
  static constexpr std::string_view kInterfaceName = "com.velto.nimboplayer.listen.RewardListener";

  explicit ListenerAdapter(std::function<void(const std::string&)> cb)
      : callback(cb), listener(std::make_shared<OpenAdListener>(cb)) {}
  void CallBack(const std::string& parameter) const {
    if (callback) callback(parameter);
  }

  const std::function<void(const std::string&)> callback;
  const std::shared_ptr<ICallAndroidListener> listener;
};

}  // namespace game
