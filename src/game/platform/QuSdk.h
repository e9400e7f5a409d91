// The static way in to the native SDK's core: toasts, properties, app state, agreement
// pages, store jumps, the request service and crash reports. Without the library every
// call answers with its neutral value.
#pragma once

#include "game/platform/SdkManager.h"

namespace game {

// Passes each call straight to the one SdkApiProxy that SdkManager owns, so callers need no object
// and this class keeps no state. Callbacks are moved through to the proxy, which stores them until
// native code answers. init() registers the main-thread request and starts the native side, so it
// belongs before any call that waits for an answer.
class QuSdk {
 public:
  using P = SdkApiProxy;
  // Goes through SdkManager rather than p().init(), because the dispatcher and the crash manager
  // must be started too.
  static void init() { SdkManager::init(); }
  static void printLog(const std::string& text) { printLog(LogPriority::Info, text); }
  static void printLog(LogPriority priority, const std::string& text) { p().printLog(priority, text); }
  static void reportException(const std::string& type, const std::string& msg, const std::string& traceback,
                              bool quitProgram) {
    p().reportException(type, msg, traceback, quitProgram);
  }
  static Rect getSafeInsets() { return p().getSafeInsets(); }
  // Setting a listener replaces the earlier one, and an empty function unregisters it. It stays
  // set and runs on every change to the foreground.
  static void setOnBecameForegroundListener(P::VoidFn fn) { p().setOnBecameForegroundListener(std::move(fn)); }
  static void setOnBecameBackgroundListener(P::VoidFn fn) { p().setOnBecameBackgroundListener(std::move(fn)); }
  static bool isAppInForeground() { return p().isAppInForeground(); }
  static bool isAppInBackground() { return p().isAppInBackground(); }
  static bool checkAppInstalled(const std::string& packageName) { return p().checkAppInstalled(packageName); }
  static void showToast(const std::string& text) { p().showToast(text); }
  static bool isMoreGame() { return p().isMoreGame(); }
  static void showMoreGame() { p().showMoreGame(); }
  static bool isExitApp() { return p().isExitApp(); }
  // The callback is used up by its first answer. A second call made before that answer replaces
  // the first callback.
  static void showExitApp(P::BoolFn fn) { p().showExitApp(std::move(fn)); }
  static void doGetAntiAddictionInfo(P::AntiAddictionFn fn) { p().doGetAntiAddictionInfo(std::move(fn)); }
  static bool isBadWord(const std::string& text) { return p().isBadWord(text); }
  // Serves one pause only: the slot is emptied before fn runs, so register again, for instance
  // from inside fn, to hear of the next one.
  static void onPauseMusic(P::VoidFn fn) { p().onPauseMusic(std::move(fn)); }
  static void onResumeMusic(P::VoidFn fn) { p().onResumeMusic(std::move(fn)); }
  static bool hasVibrator() { return p().hasVibrator(); }
  static void vibrate(int milliseconds, int amplitude) { p().vibrate(milliseconds, amplitude); }
  static void cancelVibrate() { p().cancelVibrate(); }
  static void copyToClipboard(const std::string& text) { p().copyToClipboard(text); }
  static void openUserAgreement() { p().openUserAgreement(); }
  static void openPrivacyPolicy() { p().openPrivacyPolicy(); }
  static bool isAppMustUserAgreement() { return p().isAppMustUserAgreement(); }
  static bool isShowUserAgreementBtn() { return p().isShowUserAgreementBtn(); }
  static bool isAgreeUserAgreement() { return p().isAgreeUserAgreement(); }
  static void setUserAgreement(bool agreed) { p().setUserAgreement(agreed); }
  static void checkAuditing(P::IntFn fn) { p().checkAuditing(std::move(fn)); }
  static bool checkJumpMarket(int jumpType = 0) { return p().checkJumpMarket(jumpType); }
  // Without a path the native side receives a null pointer, not an empty string.
  static void jumpMarket(int jumpType = 0, const std::optional<std::string>& path = std::nullopt,
                         P::IntFn listener = nullptr) {
    p().jumpMarket(jumpType, path, std::move(listener));
  }
  static bool isComment() { return p().isComment(); }
  static void openComment(P::IntFn fn) { p().openComment(std::move(fn)); }
  // Returns the request's id, counted from 1, or 0 when nothing was sent; in that case the
  // callback is never run.
  static int requestApi(const std::string& apiPath, const SdkParams& params, int timeout,
                        RequestApiCallback callback) {
    return p().requestApi(apiPath, params, timeout, std::move(callback));
  }

 private:
  // The proxy is built on first use, so this reference is valid even before init().
  static SdkApiProxy& p() { return SdkManager::sdkApiProxy(); }
};

}  // namespace game
