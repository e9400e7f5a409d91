/* The C interface of the publisher's native library "qusdk" as the game binds it at run
 * time (target qusdk_api). src/app/native builds a desktop stand-in with these entry points
 * (libqusdk.so): it answers from its own properties and delivers its callbacks through the
 * app's main-thread dispatch, asking for that dispatch from a thread of its own. */
#ifndef SKYPERCH_QUSDK_H
#define SKYPERCH_QUSDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C functions and callback types through which the game calls the library and
   receives its answers. Qusdk_requestApi and the calls that open or load ads take a requestId that
   their callbacks hand back, so the caller can match answer to request. No callback has a
   user-data pointer, so a handler must find its state through that id or through globals. Text
   parameters travel in maps handled by the qusdk_cmap functions; QusdkMap is a plain void pointer,
   so the compiler accepts any non-const object pointer in its place. */
typedef void* QusdkMap;
typedef void (*QusdkVoidCallback)(void);
typedef void (*QusdkBoolCallback)(int value);
typedef void (*QusdkIntCallback)(int value);
typedef void (*QusdkAntiAddictionCallback)(int code, const char* realName, int age);
typedef void (*QusdkRequestApiCallback)(int requestId, int errorCode, const char* errorMessage,
                                        const char* response);
/* Shown, closed, clicked and reward events share this type, and the signature does not say which
   one came, so give each its own handler. */
typedef void (*QusdkAdEventCallback)(int requestId, QusdkMap info);
typedef void (*QusdkAdFailCallback)(int requestId, int errorCode, const char* errorMessage);
typedef void (*QusdkAdLoadCallback)(int requestId, int loadedCount);
/* Carries no requestId, so overlapping logins cannot be told apart by id. */
typedef void (*QusdkLoginCallback)(int result, const char* reason, int timestamp, const char* token,
                                   const char* openId);

/* Core. */
void Qusdk_init(void);
/* The callback is the library's request for a dispatch and can arrive on another thread. It should
   hand over to the main thread, which then calls Qusdk_dispatchAppMainThread. */
void Qusdk_onRequestAppMainThread(QusdkVoidCallback callback);
void Qusdk_dispatchAppMainThread(void);
void Qusdk_addResPath(const char* path);
void Qusdk_printLog(int priority, const char* tag, const char* text);
void Qusdk_reportException(int category, const char* type, const char* msg, const char* traceback,
                           int quitProgram);
int Qusdk_hasProperty(const char* key);
/* The caller owns out and passes its size. Nothing is returned, so use Qusdk_hasProperty to tell a
   missing key from an empty value. */
void Qusdk_getProperty(const char* key, char* out, int size);
int Qusdk_getPropertyInt(const char* key, int defaultValue);
int64_t Qusdk_getPropertyLong(const char* key, int64_t defaultValue);
int Qusdk_getPropertyBool(const char* key, int defaultValue);
void Qusdk_getSafeInsets(float* left, float* top, float* right, float* bottom);
void Qusdk_setOnBecameForegroundListener(QusdkVoidCallback callback);
void Qusdk_setOnBecameBackgroundListener(QusdkVoidCallback callback);
int Qusdk_isAppInForeground(void);
int Qusdk_isAppInBackground(void);
int Qusdk_checkAppInstalled(const char* packageName);
void Qusdk_showToast(const char* text);
int Qusdk_isMoreGame(void);
int Qusdk_showMoreGame(void);
int Qusdk_isExitApp(void);
void Qusdk_showExitApp(QusdkBoolCallback callback);
void Qusdk_doGetAntiAddictionInfo(QusdkAntiAddictionCallback callback);
int Qusdk_isBadWord(const char* text);
void Qusdk_onPauseMusic(QusdkVoidCallback callback);
void Qusdk_onResumeMusic(QusdkVoidCallback callback);
int Qusdk_hasVibrator(void);
void Qusdk_vibrate(int milliseconds, int amplitude);
void Qusdk_cancelVibrate(void);
void Qusdk_copyToClipboard(const char* text);
void Qusdk_openUserAgreement(void);
void Qusdk_openPrivacyPolicy(void);
int Qusdk_isAppMustUserAgreement(void);
int Qusdk_isShowUserAgreementBtn(void);
int Qusdk_isAgreeUserAgreement(void);
void Qusdk_setUserAgreement(int agreed);
void Qusdk_checkAuditing(QusdkIntCallback callback);
int Qusdk_checkJumpMarket(int jumpType);
void Qusdk_jumpMarket(int jumpType, const char* path, QusdkIntCallback callback);
int Qusdk_isComment(void);
void Qusdk_openComment(QusdkIntCallback callback);
/* params is a map handle filled through qusdk_cmap_setValue_str_str, so numbers must be turned
   into text first. */
void Qusdk_requestApi(int requestId, const char* apiPath, QusdkMap params, int timeout,
                      QusdkRequestApiCallback callback);

/* Text-to-text maps. */
QusdkMap qusdk_cmap_init_str_str(void);
int qusdk_cmap_getSize(QusdkMap map);
int qusdk_cmap_containsKey(QusdkMap map, const char* key);
void qusdk_cmap_getValue(QusdkMap map, const char* key, char* out, int size);
void qusdk_cmap_setValue_str_str(QusdkMap map, const char* key, const char* value);
/* No capacity is passed, only the widths, so the caller must size both buffers from
   qusdk_cmap_getSize. In fixed-width rows, 3 entries with widths 32 and 64 need 96 and 192 bytes. */
void qusdk_cmap_getAllKeyValue(QusdkMap map, char* keys, char* values, int keyWidth, int valueWidth);
/* The handle is passed by value: the caller's variable keeps its old value and must not be used
   again. */
void qusdk_cmap_cleanup(QusdkMap map);

/* Advertisements. */
int Qusdk_Ads_isAdReady(const char* position, int width, int height);
int Qusdk_Ads_getLoadedAdNum(const char* position, int width, int height);
/* Four of the five callbacks have the same type, so closed and reward in the wrong order would
   still compile. */
void Qusdk_Ads_openAd(int requestId, const char* position, int width, int height, int openTimeout,
                      QusdkAdEventCallback shown, QusdkAdFailCallback failed,
                      QusdkAdEventCallback closed, QusdkAdEventCallback clicked,
                      QusdkAdEventCallback reward);
void Qusdk_Ads_openExpressAd(int requestId, const char* position, int width, int height,
                             int percentWidth, int percentHeight, int percentLeft, int percentTop,
                             int openTimeout, QusdkAdEventCallback shown, QusdkAdFailCallback failed,
                             QusdkAdEventCallback closed, QusdkAdEventCallback clicked,
                             QusdkAdEventCallback reward);
/* Ads are closed by position; a requestId cannot be given. */
void Qusdk_Ads_closeAd(const char* position);
void Qusdk_Ads_setAutoLoadAd(const char* position, int width, int height, int retainCount);
/* The callback reports its own loadedCount, so compare it with the loadCount asked for before
   counting on a full load. */
void Qusdk_Ads_loadAd(int requestId, const char* position, int width, int height, int loadCount,
                      int loadTimeout, QusdkAdLoadCallback callback);

/* Analytics. */
void Qusdk_Analytics_profileSignIn(const char* provider, const char* uid);
void Qusdk_Analytics_profileSignOff(void);
void Qusdk_Analytics_setPlayerLevel(int level);
void Qusdk_Analytics_payBuyCoin(double money, int coin, int payType);
void Qusdk_Analytics_payBuyGoods(double money, const char* goodsId, int goodsNum, double goodsPrice,
                                 int payType);
void Qusdk_Analytics_buyGoods(const char* goodsId, int goodsNum, double goodsPrice);
void Qusdk_Analytics_useGoods(const char* goodsId, int goodsNum, double goodsPrice);
void Qusdk_Analytics_bonusCoin(int coin, int trigger);
void Qusdk_Analytics_bonusGoods(const char* goodsId, int goodsNum, double goodsPrice, int trigger);
void Qusdk_Analytics_startLevel(const char* level);
/* score is text, so a numeric score has to be formatted by the caller. */
void Qusdk_Analytics_finishLevel(const char* level, const char* score);
void Qusdk_Analytics_failLevel(const char* level, const char* score);
void Qusdk_Analytics_setEvent(const char* eventId, QusdkMap params);

/* Account. */
int Qusdk_Account_isSupportLogin(int loginType);
void Qusdk_Account_login(int loginType, QusdkLoginCallback callback);

#ifdef __cplusplus
}
#endif

#endif
