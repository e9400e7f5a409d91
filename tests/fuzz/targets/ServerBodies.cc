// The reference server's request bodies: the first byte picks an endpoint of the three
// services, the rest is its body (or, for the GET endpoints and the word check, its one
// parameter). The handlers run against an in-memory store, as they would behind the port.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "app/server/RequestFields.h"
#include "app/server/Routes.h"
#include "app/server/SqliteStore.h"
#include "app/server/WordList.h"

namespace fuzz {
namespace {

struct ServerUnderTest {
  server::SqliteStore store{"", 1};
  server::WordList words{"shit\n--comment\n傻 逼\n"};
  std::string key = "fuzz-phrase-of-28-characters";
  server::RouteContext ctx{store, words, key};
  std::vector<server::Route> routes;
  ServerUnderTest() {
    for (auto list : {server::GatewayRoutes(), server::AccountRoutes(), server::BonusRoutes()})
      routes.insert(routes.end(), list.begin(), list.end());
  }
};

}  // namespace

int ServerBodies(const std::uint8_t* data, std::size_t size) {
  Quiet();
  static std::unique_ptr<ServerUnderTest> s;
  static unsigned runs = 0;
  // A fresh store now and then, so a long run does not grow without end.
  if (!s || ++runs % 4096 == 0) s = std::make_unique<ServerUnderTest>();
  if (size == 0) return 0;
  const server::Route& route = s->routes[data[0] % s->routes.size()];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  server::Request req;
  req.method = route.method;
  req.path = route.path;
  req.body = body;
  for (const char* param : {"user_id", "userId", "text"}) req.params.emplace_back(param, body);
  server::Response res;
  route.handle(s->ctx, req, res);
  // An answer that waits for a commit is finished here as the front end would, on this thread.
  if (res.later) {
    std::mutex mutex;
    std::condition_variable resumed;
    server::Finish finish;
    res.later([&](server::Finish f) {
      std::lock_guard lock(mutex);
      finish = std::move(f);
      resumed.notify_one();
    });
    std::unique_lock lock(mutex);
    resumed.wait(lock, [&] { return static_cast<bool>(finish); });
    finish();
  }
  // Every answer is one JSON object with a result code.
  const nlohmann::json answer = nlohmann::json::parse(res.body, nullptr, false);
  if (!answer.is_object() || !answer.contains("code")) __builtin_trap();
  server::ParseUserId(body);
  return 0;
}

}  // namespace fuzz
