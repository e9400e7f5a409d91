/*
 * Turns each C++ call into a call of the native entry point, and native answers back into C++
 * callbacks. Every entry point is tested before use, since the library or a single symbol may be
 * missing. The C interface takes plain function pointers, so the std::function is parked in a
 * file-level slot and a small static function is registered to find it again. Slots hold one
 * callback each, whereas server requests are kept in a map by id, so many can wait at once. All
 * instances of the class share this state.
 */
#include "game/platform/SdkApiProxy.h"

#include <map>
#include <utility>
#include <vector>

#include "game/platform/CMap.h"
#include "game/platform/MainThreadDispatcher.h"
#include "game/platform/QusdkLibrary.h"

namespace game {
namespace {

constexpr int kReportCategory = 4;
constexpr const char* kLogTag = "qusdk_nimbo";

// Slots for what native code answers later; touched on the main thread only.
SdkApiProxy::VoidFn onBecameForegroundListener;
// Like the foreground slot, this one survives its calls; the slots below are emptied by CallOnce
// when they are answered.
SdkApiProxy::VoidFn onBecameBackgroundListener;
SdkApiProxy::BoolFn exitAppCallback;
SdkApiProxy::AntiAddictionFn getAntiAddictionInfoCallback;
SdkApiProxy::VoidFn onPauseMusicFunc;
SdkApiProxy::VoidFn onResumeMusicFunc;
SdkApiProxy::IntFn checkAuditingCallback;
SdkApiProxy::IntFn jumpMarketReturnListener;
SdkApiProxy::IntFn openCommentReturnListener;

// Raised before use, so the first request gets 1 and 0 stays free to mean "not sent".
int s_requestApiId = 0;
// Requests sent but not yet answered, by id; OnRequestApi removes each one when its answer
// arrives.
std::map<int, RequestApi> s_requestApiMap;

// The first call anywhere loads the library; later ones return the same table.
const QusdkApi& Api() { return QusdkLibrary::Api(); }
bool B(int v) { return v != 0; }

// Takes a single-use slot out before calling it, so the callback may set it again.
template <typename Fn, typename... Args>
void CallOnce(Fn& slot, Args&&... args) {
  Fn fn = std::move(slot);
  // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
  // Without this a second answer might run the callback again.
  slot = nullptr;
  if (fn) fn(std::forward<Args>(args)...);
}

// Native code calls this when it has work for the main thread. The work is not done here:
// QuThread::run takes a step that calls back into the library's dispatch, and the waiting
// callbacks are delivered from there.
void OnRequestAppMainThread() {
  QuThread::run([] {
    if (Api().Qusdk_dispatchAppMainThread) Api().Qusdk_dispatchAppMainThread();
  });
}

// Calls the listener in place and leaves it set, because the app can come to the foreground many
// times.
void OnForeground() {
  if (onBecameForegroundListener) onBecameForegroundListener();
}
void OnBackground() {
  if (onBecameBackgroundListener) onBecameBackgroundListener();
}
void OnExitApp(int confirmed) { CallOnce(exitAppCallback, confirmed != 0); }
// A null name becomes an empty string, since building a std::string from a null pointer is
// undefined.
void OnAntiAddiction(int code, const char* realName, int age) {
  CallOnce(getAntiAddictionInfoCallback, code, std::string(realName ? realName : ""), age);
}
void OnPauseMusic() { CallOnce(onPauseMusicFunc); }
void OnResumeMusic() { CallOnce(onResumeMusicFunc); }
void OnCheckAuditing(int result) { CallOnce(checkAuditingCallback, result); }
void OnJumpMarket(int result) { CallOnce(jumpMarketReturnListener, result); }
void OnOpenComment(int result) { CallOnce(openCommentReturnListener, result); }

// Matches an answer to its request by id. An unknown id, or a second answer for the same one,
// finds no record and is ignored.
void OnRequestApi(int id, int code, const char* message, const char* response) {
  const auto it = s_requestApiMap.find(id);
  if (it == s_requestApiMap.end()) return;
  // The callback is moved out first because erase destroys the record. Erasing before the call
  // means that the callback may send a new request and that pendingRequests() no longer counts
  // this one.
  RequestApiCallback callback = std::move(it->second.requestApiCallback);
  s_requestApiMap.erase(it);
  if (callback) callback(code, message ? message : "", response ? response : "");
}

}  // namespace

void SdkApiProxy::init() {
  // Registered before Qusdk_init so that main-thread work requested during start-up already has a
  // way in.
  if (Api().Qusdk_onRequestAppMainThread) Api().Qusdk_onRequestAppMainThread(&OnRequestAppMainThread);
  if (Api().Qusdk_init) Api().Qusdk_init();
}

void SdkApiProxy::printLog(LogPriority priority, const std::string& text) {
  if (Api().Qusdk_printLog) Api().Qusdk_printLog(static_cast<int>(priority), kLogTag, text.c_str());
}

void SdkApiProxy::reportException(const std::string& type, const std::string& msg,
                                  const std::string& traceback, bool quitProgram) {
  if (!Api().Qusdk_reportException) return;
  Api().Qusdk_reportException(kReportCategory, type.c_str(), msg.c_str(), traceback.c_str(),
                              quitProgram ? 1 : 0);
}

bool SdkApiProxy::hasProperty(const std::string& key) {
  return Api().Qusdk_hasProperty && B(Api().Qusdk_hasProperty(key.c_str()));
}

// Gives the default when the key is absent, an entry point is missing or bufferSize is not
// positive. A property that exists but is empty gives an empty string, not the default.
std::optional<std::string> SdkApiProxy::getProperty(const std::string& key,
                                                    std::optional<std::string> defaultValue,
                                                    int bufferSize) {
  if (!hasProperty(key) || !Api().Qusdk_getProperty || bufferSize <= 0) return defaultValue;
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize), '\0');
  Api().Qusdk_getProperty(key.c_str(), buffer.data(), bufferSize);
  // Forces an end to the text even if the native side filled the buffer completely. At most
  // bufferSize - 1 characters survive: with a size of 4, a buffer filled with "abcd" gives "abc".
  buffer.back() = '\0';
  return std::string(buffer.data());
}

// The default is handed to the native side as well, which decides when to use it; here it only
// covers a missing entry point.
int SdkApiProxy::getPropertyInt(const std::string& key, int defaultValue) {
  return Api().Qusdk_getPropertyInt ? Api().Qusdk_getPropertyInt(key.c_str(), defaultValue) : defaultValue;
}

std::int64_t SdkApiProxy::getPropertyLong(const std::string& key, std::int64_t defaultValue) {
  return Api().Qusdk_getPropertyLong ? Api().Qusdk_getPropertyLong(key.c_str(), defaultValue) : defaultValue;
}

bool SdkApiProxy::getPropertyBool(const std::string& key, bool defaultValue) {
  if (!Api().Qusdk_getPropertyBool) return defaultValue;
  return B(Api().Qusdk_getPropertyBool(key.c_str(), defaultValue ? 1 : 0));
}

// If the entry point is missing, r goes back with the values Rect starts with.
Rect SdkApiProxy::getSafeInsets() {
  Rect r;
  if (Api().Qusdk_getSafeInsets) Api().Qusdk_getSafeInsets(&r.left, &r.top, &r.right, &r.bottom);
  return r;
}

void SdkApiProxy::setOnBecameForegroundListener(VoidFn listener) {
  onBecameForegroundListener = std::move(listener);
  if (Api().Qusdk_setOnBecameForegroundListener) {
    // An empty listener registers null, so native code stops calling instead of reaching an empty
    // slot. The slot is filled first, so a call made during registration already finds the new
    // listener.
    Api().Qusdk_setOnBecameForegroundListener(onBecameForegroundListener ? &OnForeground : nullptr);
  }
}

void SdkApiProxy::setOnBecameBackgroundListener(VoidFn listener) {
  onBecameBackgroundListener = std::move(listener);
  if (Api().Qusdk_setOnBecameBackgroundListener) {
    Api().Qusdk_setOnBecameBackgroundListener(onBecameBackgroundListener ? &OnBackground : nullptr);
  }
}

// A missing entry point gives false, as in the other yes-or-no queries here. Without the library
// this and isAppInBackground() are both false, so neither can stand for the opposite of the other.
bool SdkApiProxy::isAppInForeground() {
  return Api().Qusdk_isAppInForeground && B(Api().Qusdk_isAppInForeground());
}
bool SdkApiProxy::isAppInBackground() {
  return Api().Qusdk_isAppInBackground && B(Api().Qusdk_isAppInBackground());
}
bool SdkApiProxy::checkAppInstalled(const std::string& packageName) {
  return Api().Qusdk_checkAppInstalled && B(Api().Qusdk_checkAppInstalled(packageName.c_str()));
}
void SdkApiProxy::showToast(const std::string& text) {
  if (Api().Qusdk_showToast) Api().Qusdk_showToast(text.c_str());
}
bool SdkApiProxy::isMoreGame() { return Api().Qusdk_isMoreGame && B(Api().Qusdk_isMoreGame()); }
void SdkApiProxy::showMoreGame() {
  if (Api().Qusdk_showMoreGame) Api().Qusdk_showMoreGame();
}
bool SdkApiProxy::isExitApp() { return Api().Qusdk_isExitApp && B(Api().Qusdk_isExitApp()); }

void SdkApiProxy::showExitApp(BoolFn callback) {
  // Stored before the native call, so that an answer given during that call is not lost.
  exitAppCallback = std::move(callback);
  if (Api().Qusdk_showExitApp) Api().Qusdk_showExitApp(exitAppCallback ? &OnExitApp : nullptr);
}

void SdkApiProxy::doGetAntiAddictionInfo(AntiAddictionFn callback) {
  getAntiAddictionInfoCallback = std::move(callback);
  if (Api().Qusdk_doGetAntiAddictionInfo) {
    Api().Qusdk_doGetAntiAddictionInfo(getAntiAddictionInfoCallback ? &OnAntiAddiction : nullptr);
  }
}

bool SdkApiProxy::isBadWord(const std::string& text) {
  return Api().Qusdk_isBadWord && B(Api().Qusdk_isBadWord(text.c_str()));
}

// An empty callback clears the slot but leaves the native registration in place; a later pause
// then finds nothing to run.
void SdkApiProxy::onPauseMusic(VoidFn callback) {
  onPauseMusicFunc = std::move(callback);
  if (onPauseMusicFunc && Api().Qusdk_onPauseMusic) Api().Qusdk_onPauseMusic(&OnPauseMusic);
}

void SdkApiProxy::onResumeMusic(VoidFn callback) {
  onResumeMusicFunc = std::move(callback);
  if (onResumeMusicFunc && Api().Qusdk_onResumeMusic) Api().Qusdk_onResumeMusic(&OnResumeMusic);
}

bool SdkApiProxy::hasVibrator() { return Api().Qusdk_hasVibrator && B(Api().Qusdk_hasVibrator()); }
void SdkApiProxy::vibrate(int milliseconds, int amplitude) {
  if (Api().Qusdk_vibrate) Api().Qusdk_vibrate(milliseconds, amplitude);
}
void SdkApiProxy::cancelVibrate() {
  if (Api().Qusdk_cancelVibrate) Api().Qusdk_cancelVibrate();
}
void SdkApiProxy::copyToClipboard(const std::string& text) {
  if (Api().Qusdk_copyToClipboard) Api().Qusdk_copyToClipboard(text.c_str());
}
void SdkApiProxy::openUserAgreement() {
  if (Api().Qusdk_openUserAgreement) Api().Qusdk_openUserAgreement();
}
void SdkApiProxy::openPrivacyPolicy() {
  if (Api().Qusdk_openPrivacyPolicy) Api().Qusdk_openPrivacyPolicy();
}
bool SdkApiProxy::isAppMustUserAgreement() {
  return Api().Qusdk_isAppMustUserAgreement && B(Api().Qusdk_isAppMustUserAgreement());
}
bool SdkApiProxy::isShowUserAgreementBtn() {
  return Api().Qusdk_isShowUserAgreementBtn && B(Api().Qusdk_isShowUserAgreementBtn());
}
bool SdkApiProxy::isAgreeUserAgreement() {
  return Api().Qusdk_isAgreeUserAgreement && B(Api().Qusdk_isAgreeUserAgreement());
}
void SdkApiProxy::setUserAgreement(bool agreed) {
  if (Api().Qusdk_setUserAgreement) Api().Qusdk_setUserAgreement(agreed ? 1 : 0);
}

void SdkApiProxy::checkAuditing(IntFn callback) {
  checkAuditingCallback = std::move(callback);
  // The function is registered even for an empty callback, in which case CallOnce drops the
  // answer.
  if (Api().Qusdk_checkAuditing) Api().Qusdk_checkAuditing(&OnCheckAuditing);
}

bool SdkApiProxy::checkJumpMarket(int jumpType) {
  return Api().Qusdk_checkJumpMarket && B(Api().Qusdk_checkJumpMarket(jumpType));
}

void SdkApiProxy::jumpMarket(int jumpType, const std::optional<std::string>& path, IntFn callback) {
  jumpMarketReturnListener = std::move(callback);
  // The path pointer is borrowed from the caller's string and is valid only during this call.
  if (Api().Qusdk_jumpMarket) Api().Qusdk_jumpMarket(jumpType, path ? path->c_str() : nullptr, &OnJumpMarket);
}

bool SdkApiProxy::isComment() { return Api().Qusdk_isComment && B(Api().Qusdk_isComment()); }

void SdkApiProxy::openComment(IntFn callback) {
  openCommentReturnListener = std::move(callback);
  if (Api().Qusdk_openComment) Api().Qusdk_openComment(&OnOpenComment);
}

// Sends one request under a new id and keeps its callback until OnRequestApi sees that id. On a
// fresh start two calls return 1 and 2, and their answers may come in either order. If the entry
// point is missing it returns 0, uses up no id and drops the callback.
int SdkApiProxy::requestApi(const std::string& apiPath, const SdkParams& params, int timeout,
                            RequestApiCallback callback) {
  RequestApi record{apiPath, params, timeout, std::move(callback), false};
  if (record.isRequest || !Api().Qusdk_requestApi) return 0;
  record.isRequest = true;
  const int id = ++s_requestApiId;
  // Must be in the map before the native call; an answer arriving during that call would otherwise
  // find no record.
  s_requestApiMap[id] = record;
  CMap map = CMap::FromValues(record.requestParams);
  Api().Qusdk_requestApi(id, apiPath.c_str(), map.handle(), timeout, &OnRequestApi);
  // The native map was lent for the call only, and is released here, whether or not the answer has
  // come.
  map.destroy();
  return id;
}

// Counts the server requests only; callbacks waiting in the single slots are not included.
std::size_t SdkApiProxy::pendingRequests() { return s_requestApiMap.size(); }

}  // namespace game
