#include "game/network/NetMono.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/UserInfoSingleton.h"
#include "game/network/WeChatSingleton.h"

namespace game {
namespace {
NetMono* g_attached = nullptr;
}  // namespace
namespace {

// The HTTP client reports a completed answer without an error text; the runner's logs name
// the status for the answers it treats as errors.
std::string ErrorText(const engine::HttpResponse& r) {
  if (!r.error.empty()) return r.error;
  return "HTTP/1.1 " + std::to_string(r.status);
}

}  // namespace

NetMono* NetMono::Attached() { return g_attached; }

void NetMono::Awake() { Register(); }

void NetMono::Start() { Register(); }

void NetMono::Register() {
  // Only where this runner is not set yet (a client made anew since Awake): handing over
  // again would reset what the login answer has set since.
  if (MiniGameSingleton::Instance().mono != this) MiniGameSingleton::Instance().SetMono(this);
  if (UserInfoSingleton::Instance().mono != this) UserInfoSingleton::Instance().SetMono(this);
  if (WeChatSingleton::Instance().mono != this) WeChatSingleton::Instance().SetMono(this);
  g_attached = this;
}

void NetMono::OnDestroy() {
  life_.End();
  if (engine::Engine* e = engine::Engine::TryGet()) {
    for (const engine::HttpClient::Id id : *inFlight_) e->http().Cancel(id);
  }
  inFlight_->clear();
  // The clients must not keep a runner that is gone.
  if (MiniGameSingleton::Instance().mono == this) MiniGameSingleton::Instance().SetMono(nullptr);
  if (UserInfoSingleton::Instance().mono == this) UserInfoSingleton::Instance().SetMono(nullptr);
  if (WeChatSingleton::Instance().mono == this) WeChatSingleton::Instance().SetMono(nullptr);
  if (g_attached == this) g_attached = nullptr;
}

void NetMono::IGetData(const std::string& url, TextCallback callback) {
  engine::HttpRequest r;
  r.url = url;
  Send(Kind::Get, std::move(r), std::move(callback));
}

void NetMono::PostData(const std::string& url, const std::string& json, TextCallback callback) {
  engine::HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.body = json;
  r.contentType = "application/json;charset=utf-8";
  Send(Kind::JsonPost, std::move(r), std::move(callback));
}

void NetMono::IPostUrl(const std::string& url, const Form& form, TextCallback callback) {
  engine::HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.form = form;
  // An empty form still goes out as a form POST.
  if (r.form.empty()) r.contentType = "application/x-www-form-urlencoded";
  Send(Kind::FormPost, std::move(r), std::move(callback));
}

void NetMono::Send(Kind kind, engine::HttpRequest request, TextCallback callback) {
  engine::HttpClient& http = engine::Engine::Get().http();
  // The id is known only after Send returns; the answer never comes inside Send.
  auto id = std::make_shared<engine::HttpClient::Id>(0);
  *id = http.Send(std::move(request), [this, kind, id, alive = life_.watch(), inFlight = inFlight_,
                                       cb = std::move(callback)](const engine::HttpResponse& r) {
    if (!alive) return;
    inFlight->erase(*id);
    Deliver(kind, r, cb);
  });
  inFlight_->insert(*id);
}

void NetMono::Deliver(Kind kind, const engine::HttpResponse& r, const TextCallback& callback) {
  const bool failed = !r.ok() || r.status == 0;
  const bool httpError = !failed && r.status >= 400;
  switch (kind) {
    case Kind::Get:
      if (failed || httpError) {
        engine::Log::Info(ErrorText(r));
        return;
      }
      if (r.status == 200) {
        m_info = r.body;
        if (callback) callback(r.body);
        return;
      }
      engine::Log::Error("状态编号:" + std::to_string(r.status) + "返回内容:" + r.body);
      if (callback) callback(m_info);
      return;
    case Kind::JsonPost:
      if (failed || httpError) {
        engine::Log::Warning(ErrorText(r));
        return;
      }
      if (callback) callback(r.body);
      return;
    case Kind::FormPost:
      if (failed) {
        engine::Log::Info(ErrorText(r));
        return;
      }
      if (r.status == 200) engine::Log::Info(r.body);
      if (callback) callback(r.body);
      return;
  }
}

}  // namespace game
