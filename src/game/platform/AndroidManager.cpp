/*
 * Turns each game request into a host method name with boxed arguments, and unboxes what the host
 * returns. Call is the common path: without a host it logs and gives an empty value, which As
 * turns into the caller's neutral result. Requests that are answered later wrap their callbacks in
 * a ListenerAdapter or LoginAdapter, which travels to the host as an argument. Start has to run
 * first, since it stores the host and registers this object with QuGame.
 */
#include "game/platform/AndroidManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/platform/QuGame.h"

namespace game {
namespace {

constexpr const char* kNoActivity = "!!!AndroidManager AUM is null";

// Yields the value only when the box holds exactly T, without converting between number types: an
// int64 answer read as int32 gives neutral, just as an empty box does.
template <typename T>
T As(const HostValue& value, T neutral) {
  if (const T* v = std::get_if<T>(&value)) return *v;
  return neutral;
}

}  // namespace

void AndroidManager::Start(std::shared_ptr<AndroidHost> activity) {
  name_ = std::string(kObjectName);
  AUM = std::move(activity);
  // Comes last, so that QuGame receives an object whose name and host are already set.
  QuGame::SetMono(shared_from_this());
}

HostValue AndroidManager::Call(const char* method, std::vector<HostValue> args) {
  if (!AUM) {
    engine::Log::Info(kNoActivity);
    return {};
  }
  return AUM->Call(method, args);
}

void AndroidManager::OpenAd(std::function<void(const std::string&)> action) {
  // Tested here ahead of Call so that no adapter is built around a callback when there is no host
  // to answer it.
  if (!AUM) return engine::Log::Info(kNoActivity);
  Call("ShowRewardVideoAd", {std::make_shared<ListenerAdapter>(std::move(action))});
}

void AndroidManager::OpenAdBanner() { Call("ShowBannerAd"); }
void AndroidManager::OpenAdNativeBanner(int percentHeight) { Call("ShowNativeBannerAd", {percentHeight}); }
void AndroidManager::CloseAdBanner() { Call("closeBannerAd"); }
void AndroidManager::OpenAdInters() { Call("ShowInterstitialAd"); }
void AndroidManager::OpenAdNativeInters() { Call("ShowNativeInterstitialAd"); }
void AndroidManager::OpenAdSplash() { Call("ShowSplashAd"); }

void AndroidManager::OpenAdExpress(int percentTop, int percentLeft, int percentWidth, int percentHeight) {
  // The arguments carry no names, so the host can tell them apart only by position: top, left,
  // width, height.
  Call("ShowNativeAd", {percentTop, percentLeft, percentWidth, percentHeight});
}

void AndroidManager::OpenAdExpressV2(int percentTop, int percentLeft, int percentWidth, int percentHeight) {
  Call("ShowNativeAdV2", {percentTop, percentLeft, percentWidth, percentHeight});
}

void AndroidManager::ClostExpressAd() { Call("closeNativeAd"); }
void AndroidManager::ShowToast(const std::string& msg) { Call("showToast", {msg}); }

// The stored "Shark" switch gates vibration before anything else, silently.
void AndroidManager::Shock(int time, int size) {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e || e->store().GetInt("Shark") == 0) return;
  if (!AUM) return engine::Log::Info(kNoActivity);
  engine::Log::Info("AUM Call shock");
  // Size goes ahead of time, the reverse of this method's own parameters: Shock(200, 3) sends {3,
  // 200}.
  Call("shock", {size, time});
}

bool AndroidManager::IsAdReady() { return As<bool>(Call("isReady"), false); }

// Both the listener and the adapter need the two callbacks. The listener is built from them first
// and they are moved only afterwards; moving them earlier could leave the listener with empty
// functions.
std::shared_ptr<LoginAdapter> AndroidManager::LoginSctuet(LoginSuccessFn success, LoginFailedFn failure) {
  auto listener = std::make_shared<UserCenterApiListener>(success, failure);
  return std::make_shared<LoginAdapter>(std::move(success), std::move(failure), std::move(listener));
}

// The login requests share this path and differ only in the method name. Without a host neither
// callback is run; the missing host is only logged.
void AndroidManager::CallLogin(const char* method, LoginSuccessFn success, LoginFailedFn failure) {
  if (!AUM) return engine::Log::Info(kNoActivity);
  Call(method, {LoginSctuet(std::move(success), std::move(failure))});
}

void AndroidManager::DoLogin(LoginSuccessFn s, LoginFailedFn f) { CallLogin("doLogin", std::move(s), std::move(f)); }
void AndroidManager::DoGetTokenAndSsoid(LoginSuccessFn s, LoginFailedFn f) {
  CallLogin("doGetTokenAndSsoid", std::move(s), std::move(f));
}
void AndroidManager::DoGetUserInfo(LoginSuccessFn s, LoginFailedFn f) {
  CallLogin("doGetUserInfo", std::move(s), std::move(f));
}
void AndroidManager::DoExit(LoginSuccessFn s, LoginFailedFn f) { CallLogin("doExit", std::move(s), std::move(f)); }

void AndroidManager::JumpLeisureSubject() { Call("jumpLeisureSubject"); }
void AndroidManager::ShowPrivacyPolicy() { Call("showPrivacyPolicy"); }
void AndroidManager::ShowUserAgreement() { Call("showUserAgreement"); }
void AndroidManager::ShowFeedback() { Call("showFeedback"); }

std::string AndroidManager::GetPlatformName() { return As<std::string>(Call("queryPlatform"), {}); }

void AndroidManager::GameLevelEvent(const std::string& gameLevelKey, int gameStaus, std::int64_t gameDuration,
                                    const std::string& userLevel) {
  // gameDuration is boxed as int64 and gameStaus as int32, so changing a parameter's type also
  // changes the kind of value the host receives.
  Call("gameLevelEvent", {gameLevelKey, gameStaus, gameDuration, userLevel});
}

void AndroidManager::OrdinaryEvent(const std::string& eventKey) { Call("ordinaryEvent", {eventKey}); }

// Tests for the host itself only to log a message of its own; the height would be 0 through Call
// as well.
int AndroidManager::GetBangHeight() {
  if (!AUM) {
    engine::Log::Info("!!!BangHeight AUM is null");
    return 0;
  }
  return As<std::int32_t>(Call("obtainBangsHeight"), 0);
}

bool AndroidManager::OpenStoreReviewPage() { return As<bool>(Call("openStoreReviewPage"), false); }

std::string AndroidManager::ObtainGameControlConf(const std::string& key, const std::string& defValue) {
  return As<std::string>(Call("obtainGameControlConf", {key, defValue}), {});
}

void AndroidManager::AndroidToNimbo() { engine::Log::Info("Invoke AndroidToNimbo"); }

void AndroidManager::AndroidToNimboParameter(const std::string& text) {
  engine::Log::Info("Invoke AndroidToNimboParameter:" + text);
}

}  // namespace game
