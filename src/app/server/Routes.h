// What the three services' route files share: the context they work on, the result codes,
// and the writing of answers (unset texts as null, JSON as UTF-8).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/server/HttpMessage.h"
#include "app/server/ServerStore.h"
#include "app/server/WordList.h"

namespace server {

enum ResultCode : int {
  kOk = 0,
  kBadRequest = 1,  // not JSON, a member missing or of the wrong type
  kUnknownUser = 2,
  kBadValue = 3,  // a member has a value the service does not take
  kBadSign = 4,
  kBonusOff = 5,  // no signing phrase configured
  kNotAvailable = 6,
  kStorageError = 7,
  kSensitive = 1001,  // the word check found a forbidden word
};

// Values by key, each valid for one version of what it was made from; at most a fixed number
// of bytes in all, the entries put first going first.
template <typename Value>
class VersionedCache {
 public:
  // bytesOf: what a value holds (for answers: as sent, escapes included).
  VersionedCache(std::size_t maxBytes, std::size_t (*bytesOf)(const Value&)) : maxBytes_(maxBytes), bytesOf_(bytesOf) {}

  std::shared_ptr<const Value> Find(const std::string& key, std::int64_t version) const {
    if (version < 0) return nullptr;
    std::shared_lock lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.version != version) return nullptr;
    return it->second.value;
  }

  void Put(const std::string& key, std::int64_t version, std::shared_ptr<const Value> value) {
    if (version < 0 || !value) return;
    const std::size_t cost = key.size() + bytesOf_(*value) + 64;
    std::unique_lock lock(mutex_);
    const auto it = entries_.find(key);
    // A slower reader must not put an older answer back.
    if (it != entries_.end() && it->second.value && it->second.version > version) return;
    if (cost > maxBytes_) {
      Erase(key);
      return;
    }
    if (it != entries_.end()) {
      bytes_ -= it->second.cost;
    } else {
      order_.push_back(key);
    }
    Entry& e = entries_[key];
    e.version = version;
    e.value = std::move(value);
    e.cost = cost;
    bytes_ += cost;
    // Many keys asked once each: the oldest make room.
    while (bytes_ > maxBytes_ && !order_.empty()) {
      std::string oldest = std::move(order_.front());
      order_.pop_front();
      if (oldest == key) {
        order_.push_back(std::move(oldest));
        continue;
      }
      const auto old = entries_.find(oldest);
      if (old == entries_.end()) continue;
      bytes_ -= old->second.cost;
      entries_.erase(old);
    }
  }

  std::size_t bytes() const {
    std::shared_lock lock(mutex_);
    return bytes_;
  }

 private:
  struct Entry {
    std::int64_t version = -1;
    std::shared_ptr<const Value> value;
    std::size_t cost = 0;
  };
  void Erase(const std::string& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    bytes_ -= it->second.cost;
    entries_.erase(it);
    for (auto o = order_.begin(); o != order_.end(); ++o) {
      if (*o == key) {
        order_.erase(o);
        break;
      }
    }
  }

  const std::size_t maxBytes_;
  std::size_t (*const bytesOf_)(const Value&);
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::deque<std::string> order_;  // keys by when they were first put
  std::size_t bytes_ = 0;
};

// The serialised rows of leaderboard answers by board and range, each valid for one version of
// its board: the store changes a board's version whenever its top rows change (a score that
// reaches the top hundred, a profile change of a player on it), so an answer from here is the
// one the store would give. Any instance may hold one; none of them needs to be told.
class TopCache : public VersionedCache<std::string> {
 public:
  explicit TopCache(std::size_t maxBytes = kDefaultBytes)
      : VersionedCache(maxBytes, [](const std::string& rows) { return rows.size(); }) {}
  static constexpr std::size_t kDefaultBytes = 64 * 1024 * 1024;
};

// A leaderboard read: the range's rows serialised by toJson (shared with the TopCache) and the
// whole answer made of them and the player's own row, up to where the request id goes.
struct RankRead {
  std::shared_ptr<const std::string> rows;
  std::shared_ptr<const std::string> answer;
};

// Whole leaderboard answers (own row and rows) by range and player, each valid for one change
// stamp of the store (ServerStore::ChangeStamp): while nothing at all was written, the answer
// is the one the store would give, and it is sent as it is without asking the store.
class ViewCache : public VersionedCache<RankRead> {
 public:
  explicit ViewCache(std::size_t maxBytes) : VersionedCache(maxBytes, Bytes) {}

 private:
  static std::size_t Bytes(const RankRead& r) { return (r.answer ? r.answer->size() : 0) + sizeof(RankRead); }
};

struct RouteContext {
  // fallbackWords: checked while the store holds no word list.
  // topCacheBytes: what the two caches of leaderboard answers hold at most together.
  RouteContext(ServerStore& s, const WordList& fallbackWords, const std::string& k,
               std::size_t topCacheBytes = TopCache::kDefaultBytes)
      : store(s), words(fallbackWords), bonusKey(k), tops(topCacheBytes - topCacheBytes / 4), views(topCacheBytes / 4) {}
  ServerStore& store;
  const WordList& words;
  const std::string& bonusKey;
  std::atomic<std::uint64_t> nextRequestId{1};
  TopCache tops;
  ViewCache views;

  // The word check against the store's current list (re-read when its version changes).
  bool Sensitive(const std::string& text);

 private:
  std::mutex wordsMutex_;
  std::int64_t storedWordsVersion_ = 0;
  std::shared_ptr<const WordList> storedWords_;
};

// The key of a board's range in the TopCache.
std::string TopKey(Realm realm, const Board& board, std::int64_t offset, std::int64_t limit);

// A leaderboard read, from the caches when the board (or the whole store) has not changed
// since; the player's own row is serialised by toJson too. Nullopt when the player is unknown
// or the store fails.
std::shared_ptr<const RankRead> ReadRanks(RouteContext& ctx, Realm realm, const Board& board, std::int64_t offset,
                                          std::int64_t limit, std::int64_t userId, nlohmann::json (*toJson)(const RankRow&));

// Stores an upload without holding up the request's loop: the answer waits for the commit
// (Response::later), then answer fills it in on the loop with the player's best, or nullopt
// when it was not stored (the reason noted as the store failure).
void UploadLater(RouteContext& ctx, Response& res, Realm realm, const Board& board, std::int64_t id,
                 std::int64_t score, std::function<void(Response&, std::optional<std::int64_t> best)> answer);

// One endpoint: its method ("GET" or "POST"), path and handler.
struct Route {
  const char* method;
  const char* path;
  void (*handle)(RouteContext& ctx, const Request& req, Response& res);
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

// Writes {"code":0,"data":{"all_rank":<rows>,"my_rank":<mine>},"msg":"ok"[,"request_id"]}
// from a read's answer, as Reply would.
void ReplyRank(Response& res, const RankRead& read, RouteContext* withRequestId = nullptr);

// Writes {"code":0,"data":{<members>},"msg":"ok"[,"request_id"]} as Reply would, for members
// that are whole numbers, given with plain names in the order Reply writes them (sorted), without
// building a document.
void ReplyNumbers(Response& res, std::initializer_list<std::pair<std::string_view, std::int64_t>> data,
                  RouteContext* withRequestId = nullptr);

// Writes {code, msg, data[, request_id]} as the answer body with status 200.
void Reply(Response& res, int code, const std::string& msg, nlohmann::json data,
           RouteContext* withRequestId = nullptr);

// A store call failed for a storage reason (not because what it looked for is missing).
inline bool StoreFailed() { return !StoreFailure().empty(); }
inline constexpr const char* kTryAgain = "the store is unavailable; try again";

// A nickname from two small word lists, in English for "en" and in Chinese otherwise.
std::string RandomNickName(std::string_view lang = "zh");

// The most each stored text may hold, in bytes.
inline constexpr std::size_t kMaxNameBytes = 96;
inline constexpr std::size_t kMaxImageBytes = 512;  // an avatar number or a short picture URL
inline constexpr std::size_t kMaxPhoneBytes = 32;
inline constexpr std::size_t kMaxItemsBytes = 16 * 1024;  // props and skins: the game's own texts
inline constexpr std::size_t kMaxKeyBytes = 128;          // source, source id, game, season, check point

// The first profile member that breaks its limit, as the answer's msg; empty when all fit.
std::string ProfileProblem(const ProfileChange& change);
// The first of the named key texts that is longer than kMaxKeyBytes, as a msg; empty when
// all fit.
std::string KeyProblem(std::initializer_list<std::pair<const char*, const std::string*>> keys);

}  // namespace server
