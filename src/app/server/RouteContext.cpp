
#include "app/server/Routes.h"

#include <cassert>
#include <charconv>

namespace server {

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

namespace {

// The answer up to where the request id goes, as Reply would write it.
std::shared_ptr<const std::string> RankAnswer(const std::string& rows, const nlohmann::json& mine) {
  std::string body = R"({"code":0,"data":{"all_rank":)";
  body += rows;
  body += R"(,"my_rank":)";
  body += mine.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  body += R"(},"msg":"ok")";
  return std::make_shared<const std::string>(std::move(body));
}

}  // namespace

std::shared_ptr<const RankRead> ReadRanks(RouteContext& ctx, Realm realm, const Board& board, std::int64_t offset,
                                          std::int64_t limit, std::int64_t userId,
                                          nlohmann::json (*toJson)(const RankRow&)) {
  const std::string key = TopKey(realm, board, offset, limit);
  // Read before the store: a write after it changes the stamp, so what is read then is never
  // kept as the answer of the stamp read here.
  const std::int64_t stamp = ctx.store.ChangeStamp();
  const std::string viewKey = key + ':' + std::to_string(userId);
  if (std::shared_ptr<const RankRead> cached = ctx.views.Find(viewKey, stamp)) return cached;
  auto read = std::make_shared<RankRead>();
  // The own row and the top rows always come from one version of the board, so the two agree:
  // the cached rows when the board is still at the version the own row was read with, else
  // both again from one snapshot.
  std::int64_t version = -1;
  std::optional<RankRow> mine = ctx.store.OwnRank(realm, board, userId, &version);
  if (!mine) return nullptr;
  // A board's version follows its top hundred rows only: rows below them change without it.
  const bool top = offset < 100 && limit <= 100 - offset;
  if (std::shared_ptr<const std::string> rows = top ? ctx.tops.Find(key, version) : nullptr) {
    read->answer = RankAnswer(*rows, toJson(*mine));
    read->rows = std::move(rows);
    ctx.views.Put(viewKey, stamp, read);
    return read;
  }
  std::optional<RankView> view = ctx.store.View(realm, board, offset, limit, userId);
  if (!view) return nullptr;
  nlohmann::json all = nlohmann::json::array();
  for (const RankRow& r : view->rows) all.push_back(toJson(r));
  read->rows = std::make_shared<const std::string>(all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  read->answer = RankAnswer(*read->rows, toJson(view->mine));
  if (top) ctx.tops.Put(key, view->version, read->rows);
  ctx.views.Put(viewKey, stamp, read);
  return read;
}

void UploadLater(RouteContext& ctx, Response& res, Realm realm, const Board& board, std::int64_t id,
                 std::int64_t score, std::function<void(Response&, std::optional<std::int64_t>)> answer) {
  res.later = [&ctx, &res, realm, board, id, score, answer = std::move(answer)](Resume resume) mutable {
    ctx.store.UploadScoreLater(
        realm, board, id, score,
        [&res, resume = std::move(resume), answer = std::move(answer)](std::optional<std::int64_t> best,
                                                                       const std::string& failure) mutable {
          resume([&res, best, failure, answer = std::move(answer)] {
            if (!best) NoteStoreFailure(failure);
            answer(res, best);
          });
        });
  };
}

void ReplyNumbers(Response& res, std::initializer_list<std::pair<std::string_view, std::int64_t>> data,
                  RouteContext* ctx) {
  std::string body = R"({"code":0,"data":{)";
  std::string_view last;
  char digits[24];
  for (const auto& [name, value] : data) {
    assert(last.empty() || last < name);
    last = name;
    if (body.back() != '{') body += ',';
    body += '"';
    body += name;
    body += R"(":)";
    body.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  body += R"(},"msg":"ok")";
  if (ctx) {
    body += R"(,"request_id":")";
    body.append(digits, std::to_chars(digits, digits + sizeof digits, ctx->nextRequestId++).ptr);
    body += '"';
  }
  body += '}';
  res.status = 200;
  res.SetContent(std::move(body), "application/json;charset=utf-8");
}

void ReplyRank(Response& res, const RankRead& read, RouteContext* ctx) {
  std::string body;
  body.reserve(read.answer->size() + 40);
  body += *read.answer;
  if (ctx) body += R"(,"request_id":")" + std::to_string(ctx->nextRequestId++) + '"';
  body += '}';
  res.status = 200;
  res.SetContent(std::move(body), "application/json;charset=utf-8");
}

}  // namespace server
