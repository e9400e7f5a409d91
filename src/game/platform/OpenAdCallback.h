// The events of one advertisement open, and a delegate form made of optional functions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/platform/AdInfo.h"

namespace game {

// Receives the outcome of one opening as separate events. Closing and rewarding are distinct
// calls, so an implementer must not take one for the other.
class OpenAdCallback {
 public:
  // Virtual because implementations are held and released through shared pointers to this base.
  virtual ~OpenAdCallback() = default;
  virtual void onShowSuccess(std::shared_ptr<AdInfo> info) = 0;
  virtual void onShowFail(int errorCode, const std::string& errorMessage) = 0;
  virtual void onAdClosed(std::shared_ptr<AdInfo> info) = 0;
  virtual void onClicked(std::shared_ptr<AdInfo> info) = 0;
  virtual void onReward(std::shared_ptr<AdInfo> info) = 0;
};

// Turns each event into a call of the matching stored function. An event whose function is empty
// is dropped silently, so callers supply just the ones they need.
class OpenAdCallbackDelegate final : public OpenAdCallback {
 public:
  using InfoFn = std::function<void(std::shared_ptr<AdInfo>)>;
  using FailFn = std::function<void(int, const std::string&)>;

  // Leaves closed, clicked and reward empty, so those three events do nothing.
  OpenAdCallbackDelegate(InfoFn success, FailFn fail)
      : openAdSuccessCallback(std::move(success)), openAdFailCallback(std::move(fail)) {}
  // Adds the closed handler; clicked and reward stay empty.
  OpenAdCallbackDelegate(InfoFn success, FailFn fail, InfoFn closed)
      : openAdSuccessCallback(std::move(success)),
        openAdFailCallback(std::move(fail)),
        openAdOnClosedCallback(std::move(closed)) {}
  // Three parameters share one type, so swapping closed, clicked and reward compiles without
  // complaint; keep this order.
  OpenAdCallbackDelegate(InfoFn success, FailFn fail, InfoFn closed, InfoFn clicked, InfoFn reward)
      : openAdSuccessCallback(std::move(success)),
        openAdFailCallback(std::move(fail)),
        openAdOnClosedCallback(std::move(closed)),
        openAdOnClickedCallback(std::move(clicked)),
        openAdOnRewardCallback(std::move(reward)) {}

  void onShowSuccess(std::shared_ptr<AdInfo> info) override {
    if (openAdSuccessCallback) openAdSuccessCallback(std::move(info));
  }
  // The message is passed by reference, so a handler that needs it later must copy it.
  void onShowFail(int errorCode, const std::string& errorMessage) override {
    if (openAdFailCallback) openAdFailCallback(errorCode, errorMessage);
  }
  void onAdClosed(std::shared_ptr<AdInfo> info) override {
    if (openAdOnClosedCallback) openAdOnClosedCallback(std::move(info));
  }
  void onClicked(std::shared_ptr<AdInfo> info) override {
    if (openAdOnClickedCallback) openAdOnClickedCallback(std::move(info));
  }
  void onReward(std::shared_ptr<AdInfo> info) override {
    if (openAdOnRewardCallback) openAdOnRewardCallback(std::move(info));
  }

 private:
  // Set in the constructors and not reassigned by the event methods.
  InfoFn openAdSuccessCallback;
  FailFn openAdFailCallback;
  InfoFn openAdOnClosedCallback;
  InfoFn openAdOnClickedCallback;
  InfoFn openAdOnRewardCallback;
};

}  // namespace game
