// The core proxy of the native SDK: properties, app state, toasts, vibration, agreement
// pages, store jumps, the bad-word test, crash reports and the server request service.
// Callbacks that native code answers are kept in slots here and reached through plain
// functions of the binding; they arrive through the library's main-thread dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/platform/RequestApi.h"
#include "game/platform/SdkTypes.h"

namespace game {

class SdkApiProxy {
 public:
  using VoidFn = std::function<void()>;
  using BoolFn = std::function<void(bool)>;
  using IntFn = std::function<void(int)>;
  using AntiAddictionFn = std::function<void(int code, const std::string& realName, int age)>;

  // Registers the main-thread request with the library, then starts it.
  void init();
  void printLog(LogPriority priority, const std::string& text);
  void reportException(const std::string& type, const std::string& msg, const std::string& traceback,
                       bool quitProgram);
  bool hasProperty(const std::string& key);
  std::optional<std::string> getProperty(const std::string& key, std::optional<std::string> defaultValue,
                                         int bufferSize);
  int getPropertyInt(const std::string& key, int defaultValue);
  std::int64_t getPropertyLong(const std::string& key, std::int64_t defaultValue);
  bool getPropertyBool(const std::string& key, bool defaultValue);
  Rect getSafeInsets();
  void setOnBecameForegroundListener(VoidFn listener);
  void setOnBecameBackgroundListener(VoidFn listener);
  bool isAppInForeground();
  bool isAppInBackground();
  bool checkAppInstalled(const std::string& packageName);
  void showToast(const std::string& text);
  bool isMoreGame();
  void showMoreGame();
  bool isExitApp();
  void showExitApp(BoolFn callback);
  void doGetAntiAddictionInfo(AntiAddictionFn callback);
  bool isBadWord(const std::string& text);
  void onPauseMusic(VoidFn callback);
  void onResumeMusic(VoidFn callback);
  bool hasVibrator();
  void vibrate(int milliseconds, int amplitude);
  void cancelVibrate();
  void copyToClipboard(const std::string& text);
  void openUserAgreement();
  void openPrivacyPolicy();
  bool isAppMustUserAgreement();
  bool isShowUserAgreementBtn();
  bool isAgreeUserAgreement();
  void setUserAgreement(bool agreed);
  void checkAuditing(IntFn callback);
  bool checkJumpMarket(int jumpType);
  void jumpMarket(int jumpType, const std::optional<std::string>& path, IntFn callback);
  bool isComment();
  void openComment(IntFn callback);
  // Sends the request at once; returns its id (0 when it was not sent).
  int requestApi(const std::string& apiPath, const SdkParams& params, int timeout,
                 RequestApiCallback callback);

  // Requests waiting for their answer.
  static std::size_t pendingRequests();
};

}  // namespace game
