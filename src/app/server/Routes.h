// What the three services' route files share: the context they work on, the result codes,
// and the writing of answers (unset texts as null, JSON as UTF-8).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/server/ServerStore.h"
#include "app/server/WordList.h"

namespace httplib {
class Server;
struct Response;
}

namespace server {

enum ResultCode : int {
  kOk = 0,
  kBadRequest = 1,    // not JSON, a member missing or of the wrong type
  kUnknownUser = 2,
  kBadValue = 3,      // a member has a value the service does not take
  kBadSign = 4,
  kBonusOff = 5,      // no signing phrase configured
  kNotAvailable = 6,
  kStorageError = 7,
  kSensitive = 1001,  // the word check found a forbidden word
};

struct RouteContext {
  RouteContext(ServerStore& s, const WordList& w, const std::string& k) : store(s), words(w), bonusKey(k) {}
  ServerStore& store;
  const WordList& words;
  const std::string& bonusKey;
  std::atomic<std::uint64_t> nextRequestId{1};
};

void AddGatewayRoutes(httplib::Server& http, RouteContext& ctx);
void AddAccountRoutes(httplib::Server& http, RouteContext& ctx);
void AddBonusRoutes(httplib::Server& http, RouteContext& ctx);

inline nlohmann::json TextOrNull(const OptText& t) { return t ? nlohmann::json(*t) : nlohmann::json(nullptr); }

// Writes {code, msg, data[, request_id]} as the answer body with status 200.
void Reply(httplib::Response& res, int code, const std::string& msg, nlohmann::json data,
           RouteContext* withRequestId = nullptr);

// A nickname from two small word lists.
std::string RandomNickName();

// The most a nickname may hold, in bytes.
inline constexpr std::size_t kMaxNameBytes = 96;

}  // namespace server
