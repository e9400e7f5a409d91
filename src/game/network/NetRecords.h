// The records the online clients send and receive, one struct per JSON object; field names
// are the JSON member names. Texts that may be unset are optional and written as null;
// members of type "any" are kept as their JSON text. Parse functions return nothing for an
// answer that is not a JSON object, has a member of the wrong type or is cut short; members
// they do not list are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

using OptText = std::optional<std::string>;

// --- Mini-game gateway ---

struct MiniRegisterStruct {
  OptText source, source_id, game;
  // The player's language ("zh" or "en"), for the nickname a new player is given; a server
  // that does not know it ignores it.
  OptText lang;
};

// Filled by ReadMiniProfile, which MiniChangeInfoGroup shares: a field renamed or retyped here
// must change there as well.
struct MiniLoginData {
  // The default is the JSON text null, so the field holds valid JSON even when the answer leaves
  // the member out. The same holds for the other fields that start as "null".
  std::string sub_game_score = "null";  // any JSON array
  OptText user_id, user_name;
  std::int64_t user_sex = 0;
  OptText user_image;
  std::int64_t user_exp = 0, user_gold = 0, user_diamonds = 0, user_gate_all = 0, max_score = 0,
               daily_share_time = 0;
  std::string user_props = "null";  // any JSON value
  OptText user_skins;
  std::int64_t week_max_score = 0;
};

// The usual gateway envelope: ParseMini relies on these four field names in each record it fills.
struct MiniStruct {
  std::int64_t code = 0;
  OptText msg;
  MiniLoginData data;
  OptText request_id;
};

// Ask for a stretch of the ranking; user_id is a text on the gateway.
struct MiniRankRequestData {
  OptText user_id;
  std::int64_t start_num = 0, end_num = 0;
  OptText game;
  // Sent as 4 unless the caller sets another value.
  std::int64_t rank_type = 4;
  OptText season, sub_game, check_point;
};

// One line of the ranking, used both for the list and for the player's own place. A rank of 0 is
// also what remains when the answer gave none.
struct MiniRankUserData {
  std::int64_t rank = 0;
  OptText user_id, user_name;
  std::int64_t user_sex = 0;
  OptText user_image;
  std::int64_t user_gate_all = 0, max_score = 0;
  std::string every_day_max_score = "null";  // any JSON value
  std::int64_t user_gold = 0, user_exp = 0;
};

// my_rank is filled from its own member of the answer, not looked up in all_rank, so the player
// may have an entry without being in the list.
struct MiniRankGroup {
  MiniRankUserData my_rank;
  std::vector<MiniRankUserData> all_rank;
};

struct MiniRankBackData {
  std::int64_t code = 0;
  OptText msg;
  MiniRankGroup data;
  OptText request_id;
};

// The numbers have no unset state: each one not filled in goes out as 0.
struct MiniUploadRankData {
  OptText user_id, game, sub_game, season, check_point;
  std::int64_t check_point_score = 0, user_exp = 0, user_gold = 0, user_diamonds = 0, max_score = 0,
               user_gate_count = 0, day_max_score = 0;
};

// All numbers, read one by one; those the answer lacks stay 0.
struct MiniUploadRankGroup {
  std::int64_t user_level = 0, user_upgrade_exp = 0, user_now_exp = 0, user_gold = 0, user_diamonds = 0,
               user_gate_all = 0, max_score = 0, week_max_score = 0, day_max_score = 0;
};

struct MiniUploadRank {
  std::int64_t code = 0;
  OptText msg;
  MiniUploadRankGroup data;
  OptText request_id;
};

// The fields are texts throughout, user_sex and user_props included, so JSON placed in user_props
// is sent as an escaped string and not as a nested object.
struct MiniChangeInfoData {
  OptText user_id, user_name, user_sex, user_image, user_phone, user_props, user_skins;
};

// Repeats the seven texts and adds the experience, which is sent with each request made from this
// record, 0 included.
struct MiniChangeInfoData2 {
  OptText user_id, user_name, user_sex, user_image, user_phone, user_props, user_skins;
  std::int64_t user_exp = 0;
};

// Must keep the field names and types that ReadMiniProfile expects, the same as in MiniLoginData;
// the order of the fields does not matter.
struct MiniChangeInfoGroup {
  OptText user_id;
  std::string sub_game_score = "null";
  OptText user_name;
  std::int64_t user_sex = 0;
  OptText user_image;
  std::int64_t user_exp = 0, user_gold = 0, user_diamonds = 0, user_gate_all = 0, max_score = 0,
               daily_share_time = 0;
  std::string user_props = "null";
  OptText user_skins;
  std::int64_t week_max_score = 0;
};

struct MiniChangeInfo {
  std::int64_t code = 0;
  OptText msg;
  MiniChangeInfoGroup data;
  OptText request_id;
};

// data is the text itself and stays unset when the answer sends null, so test it before use.
struct MiniGetRandomName {
  std::int64_t code = 0;
  OptText msg, data, request_id;
};

// The overloads are chosen by the record's type; each returns a complete JSON object as compact
// text.
std::string ToJson(const MiniRegisterStruct& r);
std::string ToJson(const MiniRankRequestData& r);
std::string ToJson(const MiniUploadRankData& r);
std::string ToJson(const MiniChangeInfoData& r);
std::string ToJson(const MiniChangeInfoData2& r);
// For this and the other parsers an engaged result means only that the text had the right shape.
// Look at code before using data.
std::optional<MiniStruct> ParseMiniStruct(const std::string& text);
std::optional<MiniRankBackData> ParseMiniRankBackData(const std::string& text);
std::optional<MiniUploadRank> ParseMiniUploadRank(const std::string& text);
std::optional<MiniChangeInfo> ParseMiniChangeInfo(const std::string& text);
std::optional<MiniGetRandomName> ParseMiniGetRandomName(const std::string& text);

// --- Account and ranking server ---

struct RankingsLoginStruct {
  OptText source, source_id, game;
};

// The account server's profile. Here user_id is a number and user_props an optional string, unlike
// in MiniLoginData.
struct Data {
  std::int64_t user_id = 0;
  bool is_new = false;
  OptText user_name;
  std::int64_t user_sex = 0;
  OptText user_phone, user_image;
  std::int64_t user_level = 0, user_gate_all = 0, user_upgrade_exp = 0, user_now_exp = 0, user_gold = 0,
               user_diamonds = 0;
  OptText user_props, user_skins;
  std::int64_t max_score = 0, week_max_score = 0, daily_share_time = 0, day_max_score = 0;
};

// Carries no message, so a refusal shows only in code.
struct UserInfo {
  std::int64_t code = 0;
  Data data;
};

// Here rank_type starts at 0, unlike in the gateway's request, and is sent as it stands.
struct RankRequestData {
  std::int64_t user_id = 0, start_num = 0, end_num = 0, rank_type = 0;
};

struct RankUserData {
  std::int64_t rank = 0, user_id = 0;
  OptText user_name;
  std::int64_t user_sex = 0;
  OptText user_image;
  std::int64_t rank_score = 0;
};

// The list keeps the order of the answer; it is empty when the server sends none.
struct RankGroup {
  std::vector<RankUserData> all_rank;
  RankUserData my_rank;
};

struct RankBackData {
  std::int64_t code = 0;
  OptText msg;
  RankGroup data;
};

// Three plain numbers, so a record that was not filled in still makes a well-formed request for
// user 0.
struct SubmitRankScore {
  std::int64_t user_id = 0, rank_type = 0, score = 0;
};

struct SubmitRankScoreResule {
  std::int64_t code = 0;
  OptText msg, data;
};

// Unset texts are written as null, while user_sex goes out as a number, unlike in the gateway's
// change records.
struct SubmitBaseInfo {
  std::int64_t user_id = 0;
  OptText user_name, user_phone, user_image;
  std::int64_t user_sex = 0;
};

struct SubmitBaseInfoResule {
  std::int64_t code = 0;
  OptText msg, data;
};

// data stays unset when the answer has none; the parser does not interpret its text.
struct SensitiveWordCheckResule {
  std::int64_t code = 0;
  OptText data;
};

std::string ToJson(const RankingsLoginStruct& r);
std::string ToJson(const RankRequestData& r);
std::string ToJson(const SubmitRankScore& r);
std::string ToJson(const SubmitBaseInfo& r);
std::optional<UserInfo> ParseUserInfo(const std::string& text);
std::optional<RankBackData> ParseRankBackData(const std::string& text);
std::optional<SubmitRankScoreResule> ParseSubmitRankScoreResule(const std::string& text);
std::optional<SubmitBaseInfoResule> ParseSubmitBaseInfoResule(const std::string& text);
std::optional<SensitiveWordCheckResule> ParseSensitiveWordCheckResule(const std::string& text);

// --- Bonus service ---

struct TakeBonusStruct {
  // Whole numbers only; a fractional amount cannot be expressed.
  std::int64_t user_id = 0, amount = 0;
  OptText sign;
  bool is_open = false;
};

// user_id is a text here although TakeBonusStruct takes a number.
struct WeChatLoginData {
  OptText user_id, nick_name, head_image, share_code, download_url;
  std::int64_t max_amount = 0, total_amount = 0;
};

struct WeChatStruct {
  std::int64_t code = 0;
  OptText msg;
  WeChatLoginData data;
};

// sign is written as the caller set it, or as null; it is not computed here.
std::string ToJson(const TakeBonusStruct& r);
std::optional<WeChatStruct> ParseWeChatStruct(const std::string& text);

}  // namespace game
