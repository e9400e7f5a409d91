// The game's only door to the host application: calls its methods by name with their
// arguments and hands it the listener proxies through which it answers. Without a host
// every operation logs and returns its neutral value. QuGame is its only user; Start
// registers it there. It lives for the whole process, across scene loads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/platform/AndroidHost.h"

namespace game {

class AndroidManager : public std::enable_shared_from_this<AndroidManager> {
 public:
  // The name the host addresses its messages to.
  static constexpr std::string_view kObjectName = "AndroidManaager";

  // Takes the host activity and registers with the facade; the bridge must be owned by a
  // shared pointer (std::make_shared).
  void Start(std::shared_ptr<AndroidHost> activity);
  const std::string& name() const { return name_; }
  bool HasActivity() const { return AUM != nullptr; }

  void OpenAd(std::function<void(const std::string&)> action);
  void OpenAdBanner();
  void OpenAdNativeBanner(int percentHeight);
  void CloseAdBanner();
  void OpenAdInters();
  void OpenAdNativeInters();
  void OpenAdSplash();
  void OpenAdExpress(int percentTop, int percentLeft, int percentWidth, int percentHeight);
  void OpenAdExpressV2(int percentTop, int percentLeft, int percentWidth, int percentHeight);
  void ClostExpressAd();
  void ShowToast(const std::string& msg);
  void Shock(int time, int size);
  bool IsAdReady();
  void DoLogin(LoginSuccessFn success, LoginFailedFn failure);
  void DoGetTokenAndSsoid(LoginSuccessFn success, LoginFailedFn failure);
  void DoGetUserInfo(LoginSuccessFn success, LoginFailedFn failure);
  void DoExit(LoginSuccessFn success, LoginFailedFn failure);
  void JumpLeisureSubject();
  void ShowPrivacyPolicy();
  void ShowUserAgreement();
  void ShowFeedback();
  std::string GetPlatformName();
  void GameLevelEvent(const std::string& gameLevelKey, int gameStaus, std::int64_t gameDuration,
                      const std::string& userLevel);
  void OrdinaryEvent(const std::string& eventKey);
  int GetBangHeight();
  bool OpenStoreReviewPage();
  std::string ObtainGameControlConf(const std::string& key, const std::string& defValue);

  // Messages from the host; any thread.
  void AndroidToNimbo();
  void AndroidToNimboParameter(const std::string& text);

  static std::shared_ptr<LoginAdapter> LoginSctuet(LoginSuccessFn success, LoginFailedFn failure);

 private:
  HostValue Call(const char* method, std::vector<HostValue> args = {});
  void CallLogin(const char* method, LoginSuccessFn success, LoginFailedFn failure);

  std::string name_;
  std::shared_ptr<AndroidHost> AUM;
};

}  // namespace game
