/*
 * Runs the login as a chain of host requests and keeps what comes back. BeginLogin leads on
 * success to LoginSucceeded, which asks for the ids and the profile; IdsAnswered then hands the
 * user id to the server clients before starting their login. The host's callbacks only post their
 * answers to the main loop, where a weak pointer lets an answer fall away once the manager is
 * gone. GetDeviceUserId reaches the same server login from the native SDK's device id.
 */
#include "game/platform/QuUserManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/LogMag.h"
#include "game/core/GameSeams.h"
#include "game/platform/QuAppInfo.h"
#include "game/platform/QuGame.h"
#include "game/platform/QuSdk.h"
#include "game/core/Texts.h"

namespace game {
namespace {

using nlohmann::json;

enum class Kind { Text, Int };
struct Member {
  const char* name;
  Kind kind;
};

// The host's answer as an object whose record members all have their record's kind, or
// none: a member of the wrong kind makes the whole answer one that was not read, rather
// than a missing member. A text may be null (not set).
std::optional<json> ReadRecord(const std::string& text, std::initializer_list<Member> members) {
  // With false as the third argument, a syntax error gives a discarded value instead of an
  // exception.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  // A missing member is skipped, so an empty object passes. {"uid":null} passes as a text that is
  // not set, while {"uid":5} rejects the whole answer, its ssoid included.
  for (const Member& m : members) {
    const auto it = j.find(m.name);
    if (it == j.end()) continue;
    const bool fits = m.kind == Kind::Text ? (it->is_string() || it->is_null()) : it->is_number_integer();
    if (!fits) return std::nullopt;
  }
  return j;
}

// A text member, or none when it is missing or null.
std::optional<std::string> Text(const json& j, const char* member) {
  const auto it = j.find(member);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

int Int(const json& j, const char* member) {
  const auto it = j.find(member);
  if (it == j.end() || !it->is_number_integer()) return 0;
  return it->get<int>();
}

// Profile data goes to the ordinary log only in part.
std::string MaskEmail(const std::optional<std::string>& email) {
  if (!email || email->empty()) return email.value_or("");
  const std::size_t at = email->find('@');
  if (at == std::string::npos || at == 0) return "***";
  return email->substr(0, 1) + "***" + email->substr(at);
}

std::string MaskMobile(const std::optional<std::string>& mobile) {
  // Four characters or fewer are starred completely, which also keeps size() - 4 from wrapping
  // around. "12345678" becomes "****5678".
  if (!mobile || mobile->size() <= 4) return mobile ? std::string(mobile->size(), '*') : "";
  return std::string(mobile->size() - 4, '*') + mobile->substr(mobile->size() - 4);
}

}  // namespace

// Only wraps fn; the caller still has to post the result. The weak pointer is locked when the task
// runs, and self then keeps the manager alive until fn returns.
std::function<void()> QuUserManager::OnMain(std::function<void(QuUserManager&)> fn) {
  return [weak = weak_from_this(), fn = std::move(fn)] {
    if (const auto self = weak.lock()) fn(*self);
  };
}

void QuUserManager::BeginLogin() {
  engine::Log::Info("开始登陆");
  // Fetched before the request, because the callbacks run on the host's thread and need the loop
  // to get back.
  engine::MainLoop* loop = &engine::Engine::Get().mainLoop();
  QuGame::DoLogin(
      [loop, main = OnMain([](QuUserManager& m) { m.LoginSucceeded(); })](int, const std::string&) {
        loop->Post(main);
      },
      [loop](int, const std::string&, int) { loop->Post([] { QuGame::ShowToast("LoginFailed"); }); });
}

// Both requests are out together; their answers may come in either order.
void QuUserManager::LoginSucceeded() {
  engine::MainLoop* loop = &engine::Engine::Get().mainLoop();
  QuGame::DoGetTokenAndSsoid(
      [weak = weak_from_this(), loop](int, const std::string& answer) {
        // The answer is captured by value, since the host's reference need not last until the task
        // runs.
        loop->Post([weak, answer] {
          if (const auto self = weak.lock()) self->IdsAnswered(answer);
        });
      },
      [loop](int, const std::string&, int code) {
        loop->Post([code] { QuGame::ShowToast("Get Token Failure:" + std::to_string(code)); });
      });
  QuGame::DoGetUserInfo(
      [weak = weak_from_this(), loop](int, const std::string& answer) {
        loop->Post([weak, answer] {
          if (const auto self = weak.lock()) self->ProfileAnswered(answer);
        });
      },
      [loop](int, const std::string&, int) { loop->Post([] { QuGame::ShowToast("Get UserInfo Failure"); }); });
  engine::Log::Info("登录成功:");
}

void QuUserManager::HandOutId(const std::string& id) {
  const LoginClients& clients = GameSeams::Current().loginClients;
  if (clients.setAccountSourceId) clients.setAccountSourceId(id);
  if (clients.setMiniGameSourceId) clients.setMiniGameSourceId(id);
}

void QuUserManager::IdsAnswered(const std::string& answer) {
  // An unreadable answer leaves the ids as they were, but the network login below starts all the
  // same.
  if (const std::optional<json> j = ReadRecord(answer, {{"ssoid", Kind::Text}, {"uid", Kind::Text}})) {
    ssoid = Text(*j, "ssoid");
    Uid = Text(*j, "uid");
    // An empty id would become the stored identity and cost the player the board entry.
    if (Uid && !Uid->empty()) HandOutId(*Uid);
  }
  LogMag::Log("__GetSsoidAndUidSuccess,ssoid:" + ssoid.value_or("") + "Uid:" + Uid.value_or(""));
  // Comes after HandOutId, so the id is passed on before the login begins. ProfileAnswered writes
  // userName too; whichever answer is handled last wins.
  const LoginClients& clients = GameSeams::Current().loginClients;
  if (clients.beginNetworkLogin) clients.beginNetworkLogin();
  if (clients.accountUserName) userName = clients.accountUserName();
}

void QuUserManager::ProfileAnswered(const std::string& answer) {
  const std::optional<json> j =
      ReadRecord(answer, {{"ssoid", Kind::Text}, {"userName", Kind::Text}, {"email", Kind::Text},
                          {"mobile", Kind::Text}, {"channel", Kind::Int}, {"adId", Kind::Text}});
  // A readable answer replaces all three, so a member it lacks clears the old value; an unreadable
  // one changes nothing.
  if (j) {
    userName = Text(*j, "userName");
    email = Text(*j, "email");
    mobile = Text(*j, "mobile");
  }
  engine::Log::Info("GetUserInfoSuccess,userName:" + userName.value_or("") + "   email:" + MaskEmail(email) +
                    "     mobile:" + MaskMobile(mobile));
}

// Only stores what comes back: unlike IdsAnswered, it neither hands out an id nor starts the
// network login.
void QuUserManager::GetTokenAndSsoid() {
  engine::MainLoop* loop = &engine::Engine::Get().mainLoop();
  QuGame::DoGetTokenAndSsoid(
      [weak = weak_from_this(), loop](int, const std::string& answer) {
        loop->Post([weak, answer] {
          const auto self = weak.lock();
          if (!self) return;
          QuUserManager& m = *self;
          const std::optional<json> j = ReadRecord(
              answer, {{"token", Kind::Text}, {"ssoid", Kind::Text}, {"channel", Kind::Int}, {"adId", Kind::Text}});
          if (!j) return;
          m.token = Text(*j, "token");
          m.ssoid = Text(*j, "ssoid");
          m.channel = Int(*j, "channel");
          m.adId = Text(*j, "adId");
          LogMag::Log("GetTokenSuccess,token:" + m.token.value_or("") + "   ssoid:" + m.ssoid.value_or("") +
                      "     channel:" + std::to_string(m.channel) + "      adId:" + m.adId.value_or(""));
        });
      },
      [loop](int, const std::string&, int code) {
        loop->Post([code] { QuGame::ShowToast("Get Token Failure:" + std::to_string(code)); });
      });
}

void QuUserManager::GetDeviceUserId() {
  const std::optional<std::string> id = QuAppInfo::getDeviceUserId();
  // Without an id, ssoid and Uid keep their earlier values and only the flag is reset, so the call
  // can be repeated later.
  if (!id || id->empty()) {
    isGetUserIDSuccess = false;
    LogMag::Log("网络原因未初始化成功,可稍后再获取");
    QuSdk::showToast(TxZh("toast.notReady"));
    return;
  }
  LogMag::Log("获取唯一标识码成功,开始登录游戏:" + *id);
  isGetUserIDSuccess = true;
  // The one device id serves as both ssoid and Uid, and is handed out before the network login
  // begins.
  ssoid = *id;
  Uid = *id;
  HandOutId(*id);
  LogMag::Log("__GetSsoidAndUidSuccess,ssoid:" + *ssoid + "Uid:" + *Uid);
  const LoginClients& clients = GameSeams::Current().loginClients;
  if (clients.beginNetworkLogin) clients.beginNetworkLogin();
  if (clients.accountUserName) userName = clients.accountUserName();
}

}  // namespace game
