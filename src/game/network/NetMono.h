// The one place the game talks HTTP: a component of the main scene on which the online
// clients start their requests. Three kinds (GET, JSON POST, form POST), each waiting for
// its answer without blocking a frame and handing the answer text to a callback according
// to its own table of outcomes. No retries, no time-outs of its own (the HTTP client has
// them), no queue.
//
// It hands itself to the gateway, account and bonus clients and to the tools service as
// soon as it is attached (Awake), so that it is there before the frame driver's start-up
// runs the gateway login, whichever component starts first.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/scene/Component.h"
#include "engine/core/LifeToken.h"

namespace game {

class NetMono final : public engine::Component {
 public:
  using TextCallback = std::function<void(const std::string&)>;
  using Form = std::vector<std::pair<std::string, std::string>>;

  NetMono() = default;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<NetMono>(); }

  // The text of the last GET answered with 200; "Nothing" until then. Shared by all GETs.
  std::string m_info = "Nothing";

  // GET: 200 stores and passes the body; another status below 400 passes m_info;
  // failures and 400 and above are logged and never called back.
  void IGetData(const std::string& url, TextCallback callback);
  void GetData(const std::string& url, TextCallback callback) { IGetData(url, std::move(callback)); }
  // JSON POST: any status below 400 passes the body; failures and 400 and above are
  // logged as errors and never called back.
  void PostData(const std::string& url, const std::string& json, TextCallback callback);
  // Form POST: every answer passes its body (200 also logs it); only failures are not
  // called back.
  void IPostUrl(const std::string& url, const Form& form, TextCallback callback);
  void PostUrl(const std::string& url, const Form& form, TextCallback callback) {
    IPostUrl(url, form, std::move(callback));
  }

  // The runner attached last and still there (the bad-word check's, the tools service's).
  static NetMono* Attached();

  // Requests still waiting for an answer.
  std::size_t InFlight() const { return inFlight_->size(); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  enum class Kind { Get, JsonPost, FormPost };
  void Send(Kind kind, engine::HttpRequest request, TextCallback callback);
  void Deliver(Kind kind, const engine::HttpResponse& r, const TextCallback& callback);
  void Register();

  // Shared with the answer closures, so an answer for a destroyed runner is dropped.
  std::shared_ptr<std::set<engine::HttpClient::Id>> inFlight_ = std::make_shared<std::set<engine::HttpClient::Id>>();
  engine::LifeToken life_;
};

}  // namespace game
