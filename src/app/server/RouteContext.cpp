
#include "app/server/Routes.h"

namespace server {

std::shared_ptr<const std::string> TopCache::Find(const std::string& key, std::int64_t version) const {
  if (version < 0) return nullptr;
  std::shared_lock lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.version != version) return nullptr;
  return it->second.rows;
}

void TopCache::Put(const std::string& key, std::int64_t version, std::shared_ptr<const std::string> rows) {
  if (version < 0 || !rows) return;
  const std::size_t cost = Cost(key, *rows);
  std::unique_lock lock(mutex_);
  const auto it = entries_.find(key);
  if (it != entries_.end() && it->second.rows && it->second.version > version) return;  // a slower reader must not put an older answer back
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
  e.rows = std::move(rows);
  e.cost = cost;
  bytes_ += cost;
  // Many boards or ranges asked once each: the oldest make room.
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

void TopCache::Erase(const std::string& key) {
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

std::size_t TopCache::bytes() const {
  std::shared_lock lock(mutex_);
  return bytes_;
}

std::string TopKey(Realm realm, const Board& b, std::int64_t offset, std::int64_t limit) {
  // Lengths first, so no text can run into the next.
  std::string key = std::to_string(static_cast<int>(realm)) + ':' + std::to_string(offset) + ':' + std::to_string(limit);
  for (const std::string* t : {&b.game, &b.season, &b.checkPoint}) key += ':' + std::to_string(t->size()) + ':' + *t;
  return key;
}

bool RouteContext::Sensitive(const std::string& text) {
  const std::int64_t version = store.WordListVersion();
  if (version == 0) return words.Contains(text);
  std::shared_ptr<const WordList> list;
  {
    std::lock_guard lock(wordsMutex_);
    if (version != storedWordsVersion_ || !storedWords_) {
      std::int64_t read = 0;
      if (std::optional<std::string> stored = store.WordListText(read)) {
        storedWords_ = std::make_shared<const WordList>(*stored);
        storedWordsVersion_ = read;
      }
    }
    list = storedWords_;
  }
  return list ? list->Contains(text) : words.Contains(text);
}

std::optional<RankRead> ReadRanks(RouteContext& ctx, Realm realm, const Board& board, std::int64_t offset,
                                  std::int64_t limit, std::int64_t userId,
                                  nlohmann::json (*toJson)(const RankRow&)) {
  const std::string key = TopKey(realm, board, offset, limit);
  RankRead read;
  // The own row and the top rows always come from one version of the board, so the two agree:
  // the cached rows when the board is still at the version the own row was read with, else
  // both again from one snapshot.
  std::int64_t version = -1;
  std::optional<RankRow> mine = ctx.store.OwnRank(realm, board, userId, &version);
  if (!mine) return std::nullopt;
  if (std::shared_ptr<const std::string> rows = ctx.tops.Find(key, version)) {
    read.mine = std::move(*mine);
    read.rows = std::move(rows);
    return read;
  }
  std::optional<RankView> view = ctx.store.View(realm, board, offset, limit, userId);
  if (!view) return std::nullopt;
  nlohmann::json all = nlohmann::json::array();
  for (const RankRow& r : view->rows) all.push_back(toJson(r));
  read.mine = std::move(view->mine);
  read.rows = std::make_shared<const std::string>(all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  ctx.tops.Put(key, view->version, read.rows);
  return read;
}

void ReplyRank(Response& res, const std::string& rows, const nlohmann::json& mine, RouteContext* ctx) {
  std::string body = R"({"code":0,"data":{"all_rank":)";
  body += rows;
  body += R"(,"my_rank":)";
  body += mine.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  body += R"(},"msg":"ok")";
  if (ctx) body += R"(,"request_id":")" + std::to_string(ctx->nextRequestId++) + '"';
  body += '}';
  res.status = 200;
  res.SetContent(std::move(body), "application/json;charset=utf-8");
}

}  // namespace server
