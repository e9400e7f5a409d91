// The answer parsers against damaged input: every cut-short prefix of a good answer, and
// members of the wrong type, give a parse failure and never a crash; unset texts go out as
// null.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/network/NetRecords.h"

namespace {

const std::string kGoodAnswers[] = {
    R"({"code":0,"msg":"ok","data":{"sub_game_score":[],"user_id":"12","user_name":"砖匠","user_sex":0,)"
    R"("user_image":"0","user_exp":1,"user_props":{"a":[1]},"user_skins":null,"week_max_score":5},"request_id":"9"})",
    R"({"code":0,"data":{"my_rank":{"rank":2,"user_id":"7"},"all_rank":[{"rank":1,"user_id":"3","max_score":99}]}})",
    R"({"code":0,"data":{"user_id":42,"is_new":true,"user_name":"Giraffe","max_score":3}})",
    R"({"code":0,"msg":"ok","data":{"user_id":"5","nick_name":"n","max_amount":100,"total_amount":30}})",
};

// Each parser, answering whether the text parsed.
const std::function<bool(const std::string&)> kParsers[] = {
    [](const std::string& t) { return game::ParseMiniStruct(t).has_value(); },
    [](const std::string& t) { return game::ParseMiniRankBackData(t).has_value(); },
    [](const std::string& t) { return game::ParseUserInfo(t).has_value(); },
    [](const std::string& t) { return game::ParseWeChatStruct(t).has_value(); },
};

TEST(NetRecords, EveryCutShortAnswerFails) {
  for (std::size_t i = 0; i < std::size(kGoodAnswers); ++i) {
    const std::string& good = kGoodAnswers[i];
    ASSERT_TRUE(kParsers[i](good)) << good;
    // Cutting between the last member and the closing brace leaves no valid JSON either.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(kParsers[i](good.substr(0, n))) << good.substr(0, n);
  }
}

TEST(NetRecords, WrongMemberTypesFailEveryParser) {
  const char* bad[] = {R"({"code":"0"})", R"({"code":0.5})", R"({"code":0,"data":7})",
                       R"({"code":0,"data":"x"})", "null", "17", R"("text")", "[]"};
  for (const auto& parse : kParsers)
    for (const char* b : bad) EXPECT_FALSE(parse(b)) << b;
  // A member the record does not have is ignored whatever its type.
  EXPECT_FALSE(game::ParseMiniStruct(R"({"code":0,"msg":5})"));
  EXPECT_TRUE(game::ParseUserInfo(R"({"code":0,"msg":5})"));
}

TEST(NetRecords, UnsetTextsAreWrittenAsNull) {
  game::MiniUploadRankData up;
  up.user_id = "12";
  up.check_point_score = 57;
  const nlohmann::json j = nlohmann::json::parse(game::ToJson(up));
  EXPECT_TRUE(j["sub_game"].is_null());
  EXPECT_TRUE(j["season"].is_null());
  EXPECT_EQ(j["check_point_score"], 57);
  EXPECT_EQ(j["day_max_score"], 0);

  game::MiniChangeInfoData change;
  change.user_id = "12";
  change.user_name = "名字";
  const nlohmann::json c = nlohmann::json::parse(game::ToJson(change));
  EXPECT_EQ(c.size(), 7u);
  EXPECT_EQ(c["user_name"], "名字");
  for (const char* k : {"user_sex", "user_image", "user_phone", "user_props", "user_skins"}) EXPECT_TRUE(c[k].is_null()) << k;
}

}  // namespace
