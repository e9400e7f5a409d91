// Answers written without a document read byte for byte as the document-built ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/server/Routes.h"
#include "app/server/WordList.h"

namespace {

// Checks that ReplyNumbers writes the same answer as Reply does from a JSON document. Each case
// holds the same data in both forms and is run with and without a request context, and body,
// status and content type must agree exactly. A change to either writer therefore has to be
// matched in the other.
TEST(AnswerText, NumbersReadAsReplyWritesThem) {
  std::string error;
  const std::unique_ptr<server::ServerStore> store = server::OpenStore("sqlite::memory:", 1, error);
  ASSERT_TRUE(store) << error;
  const server::WordList words;
  const std::string key;
  // The upload's answer, with numbers of every width and sign; and the smallest ones.
  const auto upload = [](server::Response& res, server::RouteContext* ctx) {
    // nlohmann::json prints object keys in sorted order, so the hand-written list follows that
    // order too. 9'000'000'001 does not fit in 32 bits, and INT64_MIN has no positive counterpart,
    // so a writer that negates first would overflow.
    server::ReplyNumbers(res,
                         {{"day_max_score", 9'000'000'001},
                          {"max_score", 9'000'000'001},
                          {"user_diamonds", -3},
                          {"user_gate_all", 0},
                          {"user_gold", INT64_MIN},
                          {"user_level", 1},
                          {"user_now_exp", INT64_MAX},
                          {"user_upgrade_exp", 0},
                          {"week_max_score", 42}},
                         ctx);
  };
  const nlohmann::json uploadData = {{"day_max_score", 9'000'000'001}, {"max_score", 9'000'000'001}, {"user_diamonds", -3}, {"user_gate_all", 0}, {"user_gold", INT64_MIN}, {"user_level", 1}, {"user_now_exp", INT64_MAX}, {"user_upgrade_exp", 0}, {"week_max_score", 42}};
  struct Case {
    const char* name;
    std::function<void(server::Response&, server::RouteContext*)> byHand;
    nlohmann::json data;
  };
  // The empty case needs json::object(), because a default-constructed json would print as null
  // instead of {}.
  const Case cases[] = {
      {"upload", upload, uploadData},
      {"one", [](server::Response& res, server::RouteContext* ctx) { server::ReplyNumbers(res, {{"a", 1}}, ctx); },
       nlohmann::json{{"a", 1}}},
      {"none", [](server::Response& res, server::RouteContext* ctx) { server::ReplyNumbers(res, {}, ctx); },
       nlohmann::json::object()},
  };
  for (const Case& c : cases) {
    for (const bool withId : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (withId ? " with a request id" : ""));
      // Two contexts, so both answers carry the same request id; the second request's.
      server::RouteContext first(*store, words, key), second(*store, words, key);
      server::Response byDocument, byHand;
      // The second round writes into responses that already hold an answer, so anything left over
      // on one side only would show in the comparison.
      for (int i = 0; i < 2; ++i) {
        server::Reply(byDocument, server::kOk, "ok", c.data, withId ? &first : nullptr);
        c.byHand(byHand, withId ? &second : nullptr);
      }
      EXPECT_EQ(byHand.body, byDocument.body);
      EXPECT_EQ(byHand.status, byDocument.status);
      EXPECT_EQ(byHand.contentType, byDocument.contentType);
    }
  }
}

}  // namespace
