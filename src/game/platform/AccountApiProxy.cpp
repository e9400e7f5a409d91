/*
 * Hands logins to the platform library and routes its C callback back to a C++ listener. The
 * callback has no user-data argument, so the listener waits in currentLoginParam, which holds one
 * login at a time.
 */
#include "game/platform/AccountApiProxy.h"

#include <optional>

#include "game/platform/QusdkLibrary.h"

namespace game {
namespace {

struct LoginParam {
  int loginType = 0;
  std::shared_ptr<LoginListener> loginListener;
};

// Main thread only: the answer comes through the library's dispatch.
std::optional<LoginParam> currentLoginParam;

void OnLogin(int result, const char* reason, int timestamp, const char* token, const char* openId) {
  if (!currentLoginParam) return;
  const std::shared_ptr<LoginListener> listener = currentLoginParam->loginListener;
  // Cleared before the listener runs, so a login started from inside the listener keeps its own
  // entry.
  currentLoginParam.reset();
  if (!listener) return;
  if (result == 0) {
    listener->OnLoginSuccess(LoginInfo{timestamp, token ? token : "", openId ? openId : ""});
  } else if (result == 1) {
    listener->OnLoginFailure(reason ? reason : "");
  }
}

}  // namespace

bool AccountApiProxy::isSupportLogin(int loginType) {
  const QusdkApi& api = QusdkLibrary::Api();
  return api.Qusdk_Account_isSupportLogin && api.Qusdk_Account_isSupportLogin(loginType) != 0;
}

void AccountApiProxy::login(int loginType, std::shared_ptr<LoginListener> listener) {
  const QusdkApi& api = QusdkLibrary::Api();
  // Stored before the library is called, so even an immediate answer finds its listener. A login
  // still pending is replaced.
  currentLoginParam = LoginParam{loginType, std::move(listener)};
  if (api.Qusdk_Account_login) api.Qusdk_Account_login(loginType, &OnLogin);
}

bool AccountApiProxy::loginPending() { return currentLoginParam.has_value(); }

}  // namespace game
