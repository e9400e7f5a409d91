// The libcurl client against loopback peers: what comes back for answers and failures, the
// size cap, time-outs, TLS verification, file:// addresses, cancelling and shutdown.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/http/CurlHttpClient.h"
#include "network/LoopbackPeer.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using engine::CurlHttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using nettest::LoopbackPeer;
using nettest::PumpUntil;

// Runs the client against an in-process HTTP peer, over real sockets but on this machine only. The
// fixture registers the routes and starts the peer before each test. Requests go out through Send,
// and their callbacks run when the test pumps the shared main loop, which is what Fetch does until
// an answer is in. Tests about timing leave the loop unpumped for a while, or use the gate, shared
// with the peer's handlers, to keep an answer back.
constexpr std::size_t kMiB = 1024 * 1024;

HttpRequest GetOf(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}
HttpRequest PostOf(std::string url, std::string body, std::string contentType) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}
// Sets neither body nor contentType: encoding the pairs is the client's work, which the "/form"
// route then undoes.
HttpRequest FormOf(std::string url, std::vector<std::pair<std::string, std::string>> form) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.form = std::move(form);
  return r;
}

// Holds the answers of "/held" until the test opens it, so a test knows an answer cannot
// have come from the peer yet. Bounded, so a stopping server never waits on it for long.
class Gate {
 public:
  // There is no way to close it again, so later calls of Wait return at once. The lock is released
  // before the notify, so a woken handler need not block on it.
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  bool opened() {
    std::lock_guard lock(mutex_);
    return open_;
  }
  // The predicate covers spurious wake-ups and a gate opened earlier. After 20 s it returns even
  // if still shut, and the handler then answers "late" all the same.
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, 20s, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

void AddRoutes(httplib::Server& s, Gate& gate) {
  s.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
  s.Get(R"(/status/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
    r.status = std::stoi(q.matches[1]);
    // A 204 answer carries no content by the HTTP standard.
    if (r.status != 204) r.set_content("body " + std::string(q.matches[1]), "text/plain");
  });
  s.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
    // Content type and body in one string, so a single comparison checks both.
    r.set_content(q.get_header_value("Content-Type") + "|" + q.body, "text/plain");
  });
  s.Post("/form", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content(q.get_param_value("a") + "|" + q.get_param_value("text"), "text/plain");
  });
  s.Get("/sized/(\\d+)", [](const httplib::Request& q, httplib::Response& r) {
    // set_content knows the whole size, so the answer announces its length up front.
    r.set_content(std::string(std::stoul(q.matches[1]), 'x'), "application/octet-stream");
  });
  // Chunked: the client cannot know the size in advance.
  s.Get("/chunked/(\\d+)", [](const httplib::Request& q, httplib::Response& r) {
    const std::size_t total = std::stoul(q.matches[1]);
    // The provider is called again and again, and `sent` lives in the mutable lambda between
    // calls. For 9 MiB it writes 144 chunks of 64 KiB, and the next call finds sent == total and
    // ends the answer.
    r.set_chunked_content_provider("application/octet-stream", [total, sent = std::size_t{0}](
                                                                   std::size_t, httplib::DataSink& sink) mutable {
      const std::string chunk(64 * 1024, 'y');
      if (sent >= total) {
        sink.done();
        return true;
      }
      const std::size_t n = std::min(chunk.size(), total - sent);
      sent += n;
      return sink.write(chunk.data(), n);
    });
  });
  s.Get("/held", [&gate](const httplib::Request&, httplib::Response& r) {
    gate.Wait();
    r.set_content("late", "text/plain");
  });
  // A redirect from http to a local file, which the client must refuse to follow.
  s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname"); });
  s.Get("/to-hello", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/hello"); });
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Routes go in before the peer starts, so its threads never read the table while it is being
    // filled.
    AddRoutes(peer.server(), gate);
    peer.Start();
  }
  // Lets held answers go before the peer stops and waits for its handlers.
  void TearDown() override { gate.Open(); }

  // Sends and pumps the loop until the answer arrives.
  std::optional<HttpResponse> Fetch(CurlHttpClient& http, HttpRequest request) {
    std::optional<HttpResponse> got;
    http.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
    // The pump's result is not needed: after a time-out `got` is still empty, and the tests assert
    // on that.
    PumpUntil(loop, [&] { return got.has_value(); });
    return got;
  }
  std::optional<HttpResponse> Get(const std::string& url) { return Fetch(client, GetOf(url)); }

  // The order of these members matters. They are destroyed in reverse: the client first, then the
  // peer, whose handlers use the gate, and the gate and loop last.
  engine::MainLoop loop;
  Gate gate;
  LoopbackPeer peer;
  CurlHttpClient client{loop};
};

TEST_F(CurlHttpClientTest, AnswersCarryStatusAndBodyWithoutError) {
  struct Case {
    const char* path;
    long status;
    const char* body;
  };
  // ok() means that an answer arrived, not that its status is a good one: 400 and 500 count as ok
  // and keep their bodies. The redirect is followed to its target's 200.
  const Case cases[] = {
      {"/hello", 200, "hello"},     {"/status/204", 204, ""},     {"/status/400", 400, "body 400"},
      {"/status/500", 500, "body 500"}, {"/to-hello", 200, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<HttpResponse> r = Get(peer.url(c.path));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.body);
    EXPECT_TRUE(r->ok()) << r->error;
  }
}

TEST_F(CurlHttpClientTest, PostsJsonTextAndFormsEncoded) {
  const std::string json = R"({"name":"砖匠 \"x\""})";
  std::optional<HttpResponse> r =
      Fetch(client, PostOf(peer.url("/echo"), json, "application/json;charset=utf-8"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "application/json;charset=utf-8|" + json);

  // The values break if sent raw: "1&b=2" would split into two fields and leave a = "1", and the
  // plus sign would be decoded as a space.
  r = Fetch(client, FormOf(peer.url("/form"), {{"a", "1&b=2"}, {"text", "a b+c 中文"}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "1&b=2|a b+c 中文");
}

TEST_F(CurlHttpClientTest, FailuresHaveStatusZeroAndAnErrorText) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/";
  // Three kinds of failure: a refused connection, a forbidden redirect and a scheme the client
  // does not accept.
  for (const std::string& url : {closed, peer.url("/to-file"), std::string("gopher://127.0.0.1/")}) {
    SCOPED_TRACE(url);
    const std::optional<HttpResponse> r = Get(url);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
  }
}

TEST_F(CurlHttpClientTest, AnswersOverEightMebibytesAreFailures) {
  struct Case {
    std::string path;
    bool ok;
  };
  // The limit is inclusive: 8388608 bytes pass and 8388609 fail. The chunked cases announce no
  // length, so there the cap has to be kept by counting what arrives.
  const Case cases[] = {
      {"/sized/" + std::to_string(8 * kMiB), true},
      {"/sized/" + std::to_string(8 * kMiB + 1), false},
      {"/chunked/" + std::to_string(8 * kMiB), true},
      {"/chunked/" + std::to_string(9 * kMiB), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<HttpResponse> r = Get(peer.url(c.path));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ok(), c.ok) << r->error;
    // A refused answer hands over no partial body.
    if (c.ok) EXPECT_EQ(r->body.size(), 8 * kMiB);
    else EXPECT_TRUE(r->body.empty());
  }
}

TEST_F(CurlHttpClientTest, TotalTimeOutEndsASlowAnswer) {
  engine::HttpClientOptions options;
  // Far below the gate's own 20 s, so only the client can end this request in time.
  options.totalTimeoutMs = 200;
  CurlHttpClient quick(loop, options);
  const std::optional<HttpResponse> r = Fetch(quick, GetOf(peer.url("/held")));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ok());
  EXPECT_EQ(r->status, 0);
  EXPECT_FALSE(gate.opened());  // ended by the client: the peer never answered
}

TEST_F(CurlHttpClientTest, CallbacksRunOnTheMainLoopNeverInsideSend) {
  bool called = false;
  std::thread::id where;
  client.Send(GetOf(peer.url("/hello")), [&](const HttpResponse&) {
    called = true;
    where = std::this_thread::get_id();
  });
  // Waits without draining, so the answer is queued on the loop but its callback has not run.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return loop.Pending() > 0; }));
  EXPECT_FALSE(called);  // the answer is there, but nothing ran the loop yet
  ASSERT_TRUE(PumpUntil(loop, [&] { return called; }));
  EXPECT_EQ(where, std::this_thread::get_id());
}

TEST_F(CurlHttpClientTest, CancelledRequestsAreNeverAnswered) {
  // One cancelled while the peer is still working, one whose answer is already posted.
  bool slowCalled = false, postedCalled = false, otherCalled = false;
  const auto slow = client.Send(GetOf(peer.url("/held")), [&](const HttpResponse&) { slowCalled = true; });
  const auto posted = client.Send(GetOf(peer.url("/hello")), [&](const HttpResponse&) { postedCalled = true; });
  // "/held" is still shut, so what is pending here can only be the answer to `posted`.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return loop.Pending() > 0; }));
  client.Cancel(slow);
  client.Cancel(posted);
  // A request that does get answered shows that the client still works after Cancel, and pumping
  // for it gives the queued answer its chance to run.
  client.Send(GetOf(peer.url("/hello")), [&](const HttpResponse&) { otherCalled = true; });
  ASSERT_TRUE(PumpUntil(loop, [&] { return otherCalled; }));
  // Now the peer answers the cancelled one too; nothing of it may come through.
  gate.Open();
  ASSERT_TRUE(PumpUntil(loop, [&] { return client.InFlight() == 0; }));
  // Runs whatever the last transfer may have queued as it ended, before the flags are checked.
  loop.Drain();
  EXPECT_FALSE(slowCalled);
  EXPECT_FALSE(postedCalled);
}

TEST_F(CurlHttpClientTest, ReadsFileAddresses) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "skyperch_curl_test.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // client reads it.
  std::ofstream(file) << "line one\n第二行\n";
  std::optional<HttpResponse> r = Get("file://" + file.string());
  ASSERT_TRUE(r);
  // A file has no HTTP status; a successful read is reported as 200, and the missing file below as
  // 0.
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "line one\n第二行\n");
  std::filesystem::remove(file);

  r = Get("file://" + file.string());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 0);
  EXPECT_FALSE(r->error.empty());
}

// A certificate the client has no reason to trust.
struct SelfSigned {
  SelfSigned() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for an hour, so expiry cannot be the reason for the refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // Points into the certificate, so the entry added below changes it directly, and the name is
    // not freed separately.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject makes it self-signed. Signing comes last because the signature
    // covers the fields set above.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    // The certificate holds its own reference to the key, so both are released here.
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

TEST_F(CurlHttpClientTest, RefusesAnUntrustedCertificate) {
  // Declared before the peer, so the key and certificate outlive the server that uses them.
  SelfSigned tls;
  LoopbackPeer secure(std::make_unique<httplib::SSLServer>(tls.cert, tls.key));
  AddRoutes(secure.server(), gate);
  secure.Start();
  const std::optional<HttpResponse> r = Get(secure.url("/hello", "https"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 0);
  // Status 0 alone would also fit a failed connection; the text shows that verification was the
  // cause.
  EXPECT_NE(r->error.find("certificate"), std::string::npos) << r->error;
}

TEST_F(CurlHttpClientTest, ShutdownWithRequestsInFlightJoinsAndDropsTheirAnswers) {
  bool called = false;
  auto local = std::make_unique<CurlHttpClient>(loop);
  local->Send(GetOf(peer.url("/held")), [&](const HttpResponse&) { called = true; });
  local->Send(GetOf(peer.url("/hello")), [&](const HttpResponse&) { called = true; });
  // From here one answer is queued on the loop and the other transfer is still open, so the
  // shutdown meets both states.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return loop.Pending() > 0; }));
  // The held transfer must not hold this up: the peer answers only after the client is gone.
  auto gone = std::async(std::launch::async, [&] { local.reset(); });
  // Shorter than the gate's 20 s, so a destructor that waits for the peer shows up as not ready.
  const bool quick = gone.wait_for(10s) == std::future_status::ready;
  // Opened before the wait, so a blocked destructor can finish and the test fails instead of
  // hanging.
  gate.Open();
  gone.wait();
  EXPECT_TRUE(quick) << "the client waited for the peer's answer";
  // The answer queued earlier may still be on the loop; draining after the client is gone must not
  // reach the callback.
  loop.Drain();
  EXPECT_FALSE(called);
}

}  // namespace
