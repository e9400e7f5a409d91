// What the three services' route files share: the context they work on, the result codes,
// and the writing of answers (unset texts as null, JSON as UTF-8).
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/server/ServerStore.h"
#include "app/server/WordList.h"

namespace httplib {
struct Request;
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

// One endpoint: its method ("GET" or "POST"), path and handler.
struct Route {
  const char* method;
  const char* path;
  void (*handle)(RouteContext& ctx, const httplib::Request& req, httplib::Response& res);
};

// The endpoints of each service.
std::vector<Route> GatewayRoutes();
std::vector<Route> AccountRoutes();
std::vector<Route> BonusRoutes();

inline nlohmann::json TextOrNull(const OptText& t) { return t ? nlohmann::json(*t) : nlohmann::json(nullptr); }
// A stored text in a list answer: one longer than its limit (stored before the limits
// existed) is answered as null, so a list stays small whatever was stored.
inline nlohmann::json TextOrNull(const OptText& t, std::size_t maxBytes) {
  return t && t->size() <= maxBytes ? nlohmann::json(*t) : nlohmann::json(nullptr);
}

// Writes {code, msg, data[, request_id]} as the answer body with status 200.
void Reply(httplib::Response& res, int code, const std::string& msg, nlohmann::json data,
           RouteContext* withRequestId = nullptr);

// A nickname from two small word lists.
std::string RandomNickName();

// The most each stored text may hold, in bytes.
inline constexpr std::size_t kMaxNameBytes = 96;
inline constexpr std::size_t kMaxImageBytes = 512;       // an avatar number or a short picture URL
inline constexpr std::size_t kMaxPhoneBytes = 32;
inline constexpr std::size_t kMaxItemsBytes = 16 * 1024;  // props and skins: the game's own texts
inline constexpr std::size_t kMaxKeyBytes = 128;          // source, source id, game, season, check point

// The first profile member that breaks its limit, as the answer's msg; empty when all fit.
std::string ProfileProblem(const ProfileChange& change);
// The first of the named key texts that is longer than kMaxKeyBytes, as a msg; empty when
// all fit.
std::string KeyProblem(std::initializer_list<std::pair<const char*, const std::string*>> keys);

}  // namespace server
