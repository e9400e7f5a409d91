// The request runner over the real HTTP client against a loopback peer that answers 200,
// 204, 400 and 500, drops connections or never answers: which outcomes reach the callback,
// what m_info holds, and that a silent peer never holds up a frame.
#include <gtest/gtest.h>


#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/http/CurlHttpClient.h"
#include "game/network/MiniGameSingleton.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkSetup.h"
#include "game/network/UserInfoSingleton.h"
#include "game/network/WeChatSingleton.h"
#include "game/presentation/ToolsManager.h"
#include "network/LoopbackPeer.h"

namespace {

using namespace std::chrono_literals;
using game::NetMono;

using testing_support::SilentServer;

class NetMonoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetHttpClient(engine::MakeCurlHttpClient(engine.mainLoop()));
    auto& s = peer.server();
    s.Get(R"(/s/(\d+)/(.*))", [](const httplib::Request& q, httplib::Response& r) {
      r.status = std::stoi(q.matches[1]);
      if (r.status != 204) r.set_content(q.matches[2], "text/plain");
    });
    s.Post(R"(/s/(\d+)/(.*))", [](const httplib::Request& q, httplib::Response& r) {
      r.status = std::stoi(q.matches[1]);
      if (r.status != 204) r.set_content(std::string(q.matches[2]) + "|" + q.body, "text/plain");
    });
    peer.Start();
    net = &engine.scene().CreateObject("Net").AddComponent<NetMono>();
  }
  void TearDown() override {
    engine.scene().Clear();
    game::ResetNetworkSingletons();
    game::ToolsManager::ResetInstance();
  }

  enum class Kind { Get, Json, Form };
  // Sends one request and runs frames until it is answered or the time is up; the text the
  // callback received, or nothing.
  std::optional<std::string> Run(Kind kind, const std::string& url) {
    std::optional<std::string> got;
    const auto cb = [&](const std::string& t) { got = t; };
    if (kind == Kind::Get) net->GetData(url, cb);
    if (kind == Kind::Json) net->PostData(url, R"({"a":1})", cb);
    if (kind == Kind::Form) net->PostUrl(url, {{"f", "v"}}, cb);
    nettest::PumpUntil(engine.mainLoop(), [&] { return got.has_value() || net->InFlight() == 0; }, 10s,
                       [&] { engine.StepFrame(); });
    return got;
  }

  // The peer outlives the engine: the HTTP client closes its kept-alive connections first.
  nettest::LoopbackPeer peer;
  engine::Engine engine;
  NetMono* net = nullptr;
};

TEST_F(NetMonoTest, OutcomeTable) {
  SilentServer drop(SilentServer::Mode::Drop);
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/";
  struct Case {
    const char* name;
    Kind kind;
    std::string url;
    std::optional<std::string> callback;  // nothing: no callback
  };
  const Case cases[] = {
      {"GET 204 before any success gets Nothing", Kind::Get, peer.url("/s/204/x"), "Nothing"},
      {"GET 200 passes the body", Kind::Get, peer.url("/s/200/first"), "first"},
      {"GET 204 passes the last good body", Kind::Get, peer.url("/s/204/x"), "first"},
      {"GET 400 is not called back", Kind::Get, peer.url("/s/400/bad"), std::nullopt},
      {"GET 500 is not called back", Kind::Get, peer.url("/s/500/bad"), std::nullopt},
      {"GET dropped is not called back", Kind::Get, drop.base(), std::nullopt},
      {"GET refused is not called back", Kind::Get, refused, std::nullopt},
      {"JSON 200 passes the body", Kind::Json, peer.url("/s/200/ok"), R"(ok|{"a":1})"},
      {"JSON 204 passes the (empty) body", Kind::Json, peer.url("/s/204/x"), ""},
      {"JSON 400 is not called back", Kind::Json, peer.url("/s/400/bad"), std::nullopt},
      {"JSON 500 is not called back", Kind::Json, peer.url("/s/500/bad"), std::nullopt},
      {"JSON dropped is not called back", Kind::Json, drop.base(), std::nullopt},
      {"form 200 passes the body", Kind::Form, peer.url("/s/200/ok"), "ok|f=v"},
      {"form 204 passes the body", Kind::Form, peer.url("/s/204/x"), ""},
      {"form 400 passes the error body", Kind::Form, peer.url("/s/400/bad"), "bad|f=v"},
      {"form 500 passes the error body", Kind::Form, peer.url("/s/500/err"), "err|f=v"},
      {"form dropped is not called back", Kind::Form, drop.base(), std::nullopt},
      {"form refused is not called back", Kind::Form, refused, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.kind, c.url), c.callback);
  }
  // Only a GET answered with 200 changes the shared text.
  EXPECT_EQ(net->m_info, "first");
}

TEST_F(NetMonoTest, LogsTheOddStatusOfAGet) {
  engine::LogCapture log;
  EXPECT_EQ(Run(Kind::Get, peer.url("/s/202/accepted")), "Nothing");
  EXPECT_TRUE(log.Contains("状态编号:202返回内容:accepted"));
}

TEST_F(NetMonoTest, ASilentPeerNeverHoldsUpAFrame) {
  SilentServer silent;
  bool called = false;
  bool quick = false;
  net->PostData(silent.base(), "{}", [&](const std::string&) { called = true; });
  net->GetData(peer.url("/s/200/quick"), [&](const std::string&) { quick = true; });
  // The quick answer comes through while the other waits...
  ASSERT_TRUE(nettest::PumpUntil(engine.mainLoop(), [&] { return quick; }, 10s, [&] { engine.StepFrame(); }));
  // ...and frames go on with the silent request still open: a frame that waited for it would
  // have seen it end (the client gives up) before the quick one.
  for (int i = 0; i < 120; ++i) engine.StepFrame();
  EXPECT_EQ(net->InFlight(), 1u);
  EXPECT_FALSE(called);
}

TEST_F(NetMonoTest, HandsItselfOverWhenAttachedAndWithdrawsWhenDestroyed) {
  EXPECT_EQ(game::MiniGameSingleton::Instance().mono, net);
  EXPECT_EQ(game::UserInfoSingleton::Instance().mono, net);
  EXPECT_EQ(game::WeChatSingleton::Instance().mono, net);
  EXPECT_EQ(game::ToolsManager::Instance().GetMono(), net);
  EXPECT_EQ(game::MiniGameSingleton::Instance().nick_name, "主角");
  EXPECT_EQ(game::UserInfoSingleton::Instance().user_name, "Giraffe");

  bool called = false;
  net->GetData(peer.url("/s/200/late"), [&](const std::string&) { called = true; });
  engine.scene().DestroyImmediate(net->gameObject());
  EXPECT_EQ(game::MiniGameSingleton::Instance().mono, nullptr);
  EXPECT_EQ(game::ToolsManager::Instance().GetMono(), nullptr);
  nettest::PumpUntil(engine.mainLoop(), [] { return false; }, 300ms, [&] { engine.StepFrame(); });
  EXPECT_FALSE(called);
}

}  // namespace
