// Loads the native library "qusdk" at run time and holds its entry points. It is looked for
// at the path set by SetPath or the environment variable SKYPERCH_QUSDK, then next to the
// executable, then in the program's library folder (../lib/skyperch). Without it every pointer is null: one
// log line says so and the binding answers with neutral values.
#pragma once

#include <string>

#include "qusdk/qusdk.h"

namespace game {

#define SKYPERCH_QUSDK_ENTRY_POINTS(X)                                                          \
  X(Qusdk_init) X(Qusdk_onRequestAppMainThread) X(Qusdk_dispatchAppMainThread) X(Qusdk_addResPath) \
  X(Qusdk_printLog) X(Qusdk_reportException) X(Qusdk_hasProperty) X(Qusdk_getProperty)          \
  X(Qusdk_getPropertyInt) X(Qusdk_getPropertyLong) X(Qusdk_getPropertyBool)                     \
  X(Qusdk_getSafeInsets) X(Qusdk_setOnBecameForegroundListener)                                 \
  X(Qusdk_setOnBecameBackgroundListener) X(Qusdk_isAppInForeground) X(Qusdk_isAppInBackground)  \
  X(Qusdk_checkAppInstalled) X(Qusdk_showToast) X(Qusdk_isMoreGame) X(Qusdk_showMoreGame)       \
  X(Qusdk_isExitApp) X(Qusdk_showExitApp) X(Qusdk_doGetAntiAddictionInfo) X(Qusdk_isBadWord)    \
  X(Qusdk_onPauseMusic) X(Qusdk_onResumeMusic) X(Qusdk_hasVibrator) X(Qusdk_vibrate)            \
  X(Qusdk_cancelVibrate) X(Qusdk_copyToClipboard) X(Qusdk_openUserAgreement)                    \
  X(Qusdk_openPrivacyPolicy) X(Qusdk_isAppMustUserAgreement) X(Qusdk_isShowUserAgreementBtn)    \
  X(Qusdk_isAgreeUserAgreement) X(Qusdk_setUserAgreement) X(Qusdk_checkAuditing)                \
  X(Qusdk_checkJumpMarket) X(Qusdk_jumpMarket) X(Qusdk_isComment) X(Qusdk_openComment)          \
  X(Qusdk_requestApi) X(qusdk_cmap_init_str_str) X(qusdk_cmap_getSize) X(qusdk_cmap_containsKey) \
  X(qusdk_cmap_getValue) X(qusdk_cmap_setValue_str_str) X(qusdk_cmap_getAllKeyValue)            \
  X(qusdk_cmap_cleanup) X(Qusdk_Ads_isAdReady) X(Qusdk_Ads_getLoadedAdNum) X(Qusdk_Ads_openAd)  \
  X(Qusdk_Ads_openExpressAd) X(Qusdk_Ads_closeAd) X(Qusdk_Ads_setAutoLoadAd) X(Qusdk_Ads_loadAd) \
  X(Qusdk_Analytics_profileSignIn) X(Qusdk_Analytics_profileSignOff)                            \
  X(Qusdk_Analytics_setPlayerLevel) X(Qusdk_Analytics_payBuyCoin) X(Qusdk_Analytics_payBuyGoods) \
  X(Qusdk_Analytics_buyGoods) X(Qusdk_Analytics_useGoods) X(Qusdk_Analytics_bonusCoin)          \
  X(Qusdk_Analytics_bonusGoods) X(Qusdk_Analytics_startLevel) X(Qusdk_Analytics_finishLevel)    \
  X(Qusdk_Analytics_failLevel) X(Qusdk_Analytics_setEvent) X(Qusdk_Account_isSupportLogin)      \
  X(Qusdk_Account_login)

// The entry points; a missing one stays null.
struct QusdkApi {
#define SKYPERCH_QUSDK_POINTER(name) decltype(&::name) name = nullptr;
  SKYPERCH_QUSDK_ENTRY_POINTS(SKYPERCH_QUSDK_POINTER)
#undef SKYPERCH_QUSDK_POINTER
};

class QusdkLibrary {
 public:
  // Must come before the first use of the binding; later calls change nothing.
  static void SetPath(std::string path);
  // The loaded entry points, loading on first use (thread-safe); all null without the library.
  static const QusdkApi& Api();
  static bool Loaded();
  // Any other symbol of the loaded library (the desktop stand-in's controls), or null.
  static void* Symbol(const char* name);
};

}  // namespace game
