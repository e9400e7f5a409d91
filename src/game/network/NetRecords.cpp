/*
 * Turns records into JSON request texts and answer texts back into records. Parse builds the
 * document and wraps its root in an In; the reader of each record then names its members, and In
 * makes a further In for each nested object or array element. They report through one sticky flag:
 * a misfit at any depth is passed up to the root, and Parse then throws the whole record away, so
 * a caller never gets a half-read one. Writing goes through T for optional texts and Dump for the
 * final string. The code member is only copied, so judging whether the server accepted a request
 * is left to the caller.
 */
#include "game/network/NetRecords.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace game {
namespace {

using nlohmann::json;

// Reads the members of one answer object. A member of the wrong type fails the whole
// answer; a missing or null member leaves the field as it was.
class In {
 public:
  // Holds a reference, not a copy, so the JSON value must outlive this reader. A value that is not
  // an object starts out failed.
  explicit In(const json& j) : j_(j), ok_(j.is_object()) {}
  bool ok() const { return ok_; }

  // After a failure the chained reads that follow still run; the flag is never set back to true,
  // so the order of the members in a chain does not change the outcome.
  In& Text(const char* key, OptText& out) {
    if (const json* m = Member(key)) {
      if (m->is_string()) out = m->get<std::string>();
      else ok_ = false;
    }
    return *this;
  }
  // Accepts a whole number however it is written: 12, 12.0 and 1e3 give 12, 12 and 1000.
  In& Int(const char* key, std::int64_t& out) {
    if (const json* m = Member(key)) {
      // is_number_integer is also true for unsigned values, so those above the signed range must
      // be caught here; otherwise 9223372036854775808 would wrap to a negative number.
      if (m->is_number_integer() && !(m->is_number_unsigned() && m->get<std::uint64_t>() > INT64_MAX)) {
        out = m->get<std::int64_t>();
      } else if (m->is_number_float() && std::trunc(m->get<double>()) == m->get<double>() &&
                 std::fabs(m->get<double>()) < 9.2e18) {
        // The bound of 9.2e18 lies just under the largest int64 (about 9.223e18). Casting a double
        // outside that range is undefined behaviour, so the size is tested before the cast.
        out = static_cast<std::int64_t>(m->get<double>());
      } else {
        // Reached by 12.5, by a number sent as the text "12", by true, and by whole numbers that
        // are too large.
        ok_ = false;
      }
    }
    return *this;
  }
  // Takes only JSON true and false; a flag sent as 0 or 1 fails the answer.
  In& Bool(const char* key, bool& out) {
    if (const json* m = Member(key)) {
      if (m->is_boolean()) out = m->get<bool>();
      else ok_ = false;
    }
    return *this;
  }
  // Any value, kept as its JSON text.
  In& Any(const char* key, std::string& out) {
    // A string member keeps its quotes: the answer's "x" is stored as three characters, while 5 is
    // stored as 5. Objects come out compact with their keys in alphabetical order, so the text
    // need not match the server's byte for byte.
    if (const json* m = Member(key)) out = m->dump(-1, ' ', false, json::error_handler_t::replace);
    return *this;
  }
  // Like Any, but a value other than an array fails the answer. An empty array is stored as [],
  // which stays distinct from the field's default.
  In& AnyArray(const char* key, std::string& out) {
    if (const json* m = Member(key)) {
      if (m->is_array()) out = m->dump(-1, ' ', false, json::error_handler_t::replace);
      else ok_ = false;
    }
    return *this;
  }
  // Reads a nested object through its own In. An absent or null member skips the callback, so the
  // nested record keeps its defaults and the answer still passes.
  template <typename F>
  In& Object(const char* key, F read) {
    if (const json* m = Member(key)) {
      In inner(*m);
      if (inner.ok()) read(inner);
      // Both sides are needed: a nested object that reads well must not wipe out a failure found
      // earlier in this one.
      ok_ = ok_ && inner.ok();
    }
    return *this;
  }
  // Appends one T per element, in the order of the answer, which for rankings is the order the
  // server chose. The callback takes the element's In and the item to fill.
  template <typename T, typename F>
  In& Array(const char* key, std::vector<T>& out, F read) {
    if (const json* m = Member(key)) {
      if (!m->is_array()) {
        ok_ = false;
        return *this;
      }
      // Unlike a null member, a null element is not skipped: it is not an object, so it fails the
      // whole array.
      for (const json& e : *m) {
        In inner(e);
        // A new item for each element, so a member missing in one entry shows the default and not
        // the value of the entry before.
        T item;
        if (inner.ok()) read(inner, item);
        // Covers both cases, an element that was no object and one whose members did not fit.
        // Items already appended stay in the vector, but Parse drops the record that holds it.
        if (!inner.ok()) {
          ok_ = false;
          return *this;
        }
        out.push_back(std::move(item));
      }
    }
    return *this;
  }

 private:
  // Treats an absent member and a null one alike. The pointer leads into the document and is not
  // owned.
  const json* Member(const char* key) const {
    if (!j_.is_object()) return nullptr;
    const auto it = j_.find(key);
    if (it == j_.end() || it->is_null()) return nullptr;
    return &*it;
  }
  const json& j_;
  bool ok_;
};

// Both branches are spelled out as json because the conditional needs one common type. The
// parentheses matter too: braces around the text could build a one-element array instead of a
// string.
json T(const OptText& t) { return t ? json(*t) : json(nullptr); }

// Writes compact JSON with non-ASCII characters left as UTF-8. With the replace handler a broken
// UTF-8 sequence, for instance in a nickname cut in the middle of a character, becomes a
// replacement character; the default handler would throw.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Parses text as an object and reads it; nothing when it is not JSON, not an object or a
// member does not fit.
template <typename R, typename F>
std::optional<R> Parse(const std::string& text, F read) {
  // The document lives in this frame until the read is over, because each In and each member
  // pointer refers into it. With exceptions off, bad text yields a discarded value instead of a
  // throw.
  const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  In in(j);
  if (!in.ok()) return std::nullopt;
  R r;
  // The reader returns nothing; its verdict is the flag, which is why it is tested a second time
  // after the read.
  read(in, r);
  if (!in.ok()) return std::nullopt;
  return r;
}

// The gateway's answers: code, message and request id around one data object.
template <typename R, typename F>
std::optional<R> ParseMini(const std::string& text, F readData) {
  // R must have code, msg, request_id and data. An answer such as {"code":5,"data":null} parses
  // well and gives code 5 with default data, so a returned record alone does not mean success.
  return Parse<R>(text, [&](In& in, R& r) {
    in.Int("code", r.code).Text("msg", r.msg).Text("request_id", r.request_id).Object("data", [&](In& d) {
      readData(d, r.data);
    });
  });
}

// The player's profile, as the login and the change of details both send it back.
template <typename P>
void ReadMiniProfile(In& d, P& x) {
  // P may be any record with these field names; adding a member here means adding it to both
  // MiniLoginData and MiniChangeInfoGroup. user_props takes any value, but user_skins must be a
  // string.
  d.AnyArray("sub_game_score", x.sub_game_score)
      .Text("user_id", x.user_id)
      .Text("user_name", x.user_name)
      .Int("user_sex", x.user_sex)
      .Text("user_image", x.user_image)
      .Int("user_exp", x.user_exp)
      .Int("user_gold", x.user_gold)
      .Int("user_diamonds", x.user_diamonds)
      .Int("user_gate_all", x.user_gate_all)
      .Int("max_score", x.max_score)
      .Int("daily_share_time", x.daily_share_time)
      .Any("user_props", x.user_props)
      .Text("user_skins", x.user_skins)
      .Int("week_max_score", x.week_max_score);
}

// The signature fits In::Array directly, so one function reads both the list entries and the
// player's own entry. user_id is a text here; a numeric one would fail the ranking.
void ReadMiniRankUser(In& in, MiniRankUserData& u) {
  in.Int("rank", u.rank)
      .Text("user_id", u.user_id)
      .Text("user_name", u.user_name)
      .Int("user_sex", u.user_sex)
      .Text("user_image", u.user_image)
      .Int("user_gate_all", u.user_gate_all)
      .Int("max_score", u.max_score)
      .Any("every_day_max_score", u.every_day_max_score)
      .Int("user_gold", u.user_gold)
      .Int("user_exp", u.user_exp);
}

// The account server's counterpart, where user_id is a number and the score is rank_score.
void ReadRankUser(In& in, RankUserData& u) {
  in.Int("rank", u.rank)
      .Int("user_id", u.user_id)
      .Text("user_name", u.user_name)
      .Int("user_sex", u.user_sex)
      .Text("user_image", u.user_image)
      .Int("rank_score", u.rank_score);
}

}  // namespace

// --- Mini-game gateway ---

std::string ToJson(const MiniRegisterStruct& r) {
  // The library turns a list of pairs that each start with a string into an object, which is how
  // these nested braces become named members.
  return Dump({{"source", T(r.source)}, {"source_id", T(r.source_id)}, {"game", T(r.game)}, {"lang", T(r.lang)}});
}

// start_num, end_num and rank_type are plain numbers and go out even when the caller left them at
// their defaults.
std::string ToJson(const MiniRankRequestData& r) {
  return Dump({{"user_id", T(r.user_id)},
               {"start_num", r.start_num},
               {"end_num", r.end_num},
               {"game", T(r.game)},
               {"rank_type", r.rank_type},
               {"season", T(r.season)},
               {"sub_game", T(r.sub_game)},
               {"check_point", T(r.check_point)}});
}

// Scores and amounts that the caller did not fill are sent as 0, not left out or written as null.
std::string ToJson(const MiniUploadRankData& r) {
  return Dump({{"user_id", T(r.user_id)},
               {"game", T(r.game)},
               {"sub_game", T(r.sub_game)},
               {"season", T(r.season)},
               {"check_point", T(r.check_point)},
               {"check_point_score", r.check_point_score},
               {"user_exp", r.user_exp},
               {"user_gold", r.user_gold},
               {"user_diamonds", r.user_diamonds},
               {"max_score", r.max_score},
               {"user_gate_count", r.user_gate_count},
               {"day_max_score", r.day_max_score}});
}

namespace {
// The seven texts common to both change records. user_sex goes out as a text although the answer
// brings it back as a number.
json ChangeInfoJson(const OptText& id, const OptText& name, const OptText& sex, const OptText& image,
                    const OptText& phone, const OptText& props, const OptText& skins) {
  // A field that is not being changed is sent as null, so the member names are the same in each
  // request.
  return {{"user_id", T(id)},       {"user_name", T(name)},   {"user_sex", T(sex)},     {"user_image", T(image)},
          {"user_phone", T(phone)}, {"user_props", T(props)}, {"user_skins", T(skins)}};
}
}  // namespace

std::string ToJson(const MiniChangeInfoData& r) {
  return Dump(ChangeInfoJson(r.user_id, r.user_name, r.user_sex, r.user_image, r.user_phone, r.user_props, r.user_skins));
}

std::string ToJson(const MiniChangeInfoData2& r) {
  json j = ChangeInfoJson(r.user_id, r.user_name, r.user_sex, r.user_image, r.user_phone, r.user_props, r.user_skins);
  // Added as a number after the shared part. The other change record has no such field, so a
  // change of name cannot send an experience of 0 by accident.
  j["user_exp"] = r.user_exp;
  return Dump(j);
}

std::optional<MiniStruct> ParseMiniStruct(const std::string& text) {
  return ParseMini<MiniStruct>(text, ReadMiniProfile<MiniLoginData>);
}

std::optional<MiniRankBackData> ParseMiniRankBackData(const std::string& text) {
  // When my_rank is absent or null, the player's entry keeps rank 0 and no user_id; a missing
  // all_rank gives an empty list.
  return ParseMini<MiniRankBackData>(text, [](In& d, MiniRankGroup& x) {
    d.Object("my_rank", [&](In& m) { ReadMiniRankUser(m, x.my_rank); });
    d.Array("all_rank", x.all_rank, ReadMiniRankUser);
  });
}

std::optional<MiniUploadRank> ParseMiniUploadRank(const std::string& text) {
  // A missing number stays 0 and cannot be told from a 0 that was sent.
  return ParseMini<MiniUploadRank>(text, [](In& d, MiniUploadRankGroup& x) {
    d.Int("user_level", x.user_level)
        .Int("user_upgrade_exp", x.user_upgrade_exp)
        .Int("user_now_exp", x.user_now_exp)
        .Int("user_gold", x.user_gold)
        .Int("user_diamonds", x.user_diamonds)
        .Int("user_gate_all", x.user_gate_all)
        .Int("max_score", x.max_score)
        .Int("week_max_score", x.week_max_score)
        .Int("day_max_score", x.day_max_score);
  });
}

std::optional<MiniChangeInfo> ParseMiniChangeInfo(const std::string& text) {
  return ParseMini<MiniChangeInfo>(text, ReadMiniProfile<MiniChangeInfoGroup>);
}

// Goes through Parse directly because data is a plain string here, while ParseMini insists on an
// object.
std::optional<MiniGetRandomName> ParseMiniGetRandomName(const std::string& text) {
  return Parse<MiniGetRandomName>(text, [](In& in, MiniGetRandomName& r) {
    in.Int("code", r.code).Text("msg", r.msg).Text("data", r.data).Text("request_id", r.request_id);
  });
}

// --- Account and ranking server ---

std::string ToJson(const RankingsLoginStruct& r) {
  return Dump({{"source", T(r.source)}, {"source_id", T(r.source_id)}, {"game", T(r.game)}});
}

std::string ToJson(const RankRequestData& r) {
  return Dump({{"user_id", r.user_id}, {"start_num", r.start_num}, {"end_num", r.end_num}, {"rank_type", r.rank_type}});
}

std::string ToJson(const SubmitRankScore& r) {
  return Dump({{"user_id", r.user_id}, {"rank_type", r.rank_type}, {"score", r.score}});
}

std::string ToJson(const SubmitBaseInfo& r) {
  return Dump({{"user_id", r.user_id},
               {"user_name", T(r.user_name)},
               {"user_phone", T(r.user_phone)},
               {"user_image", T(r.user_image)},
               {"user_sex", r.user_sex}});
}

// user_props must be a string or null in this answer; an object, which the gateway's profile would
// accept, fails it. A msg member is not read.
std::optional<UserInfo> ParseUserInfo(const std::string& text) {
  return Parse<UserInfo>(text, [](In& in, UserInfo& r) {
    in.Int("code", r.code).Object("data", [&](In& d) {
      Data& x = r.data;
      d.Int("user_id", x.user_id)
          .Bool("is_new", x.is_new)
          .Text("user_name", x.user_name)
          .Int("user_sex", x.user_sex)
          .Text("user_phone", x.user_phone)
          .Text("user_image", x.user_image)
          .Int("user_level", x.user_level)
          .Int("user_gate_all", x.user_gate_all)
          .Int("user_upgrade_exp", x.user_upgrade_exp)
          .Int("user_now_exp", x.user_now_exp)
          .Int("user_gold", x.user_gold)
          .Int("user_diamonds", x.user_diamonds)
          .Text("user_props", x.user_props)
          .Text("user_skins", x.user_skins)
          .Int("max_score", x.max_score)
          .Int("week_max_score", x.week_max_score)
          .Int("daily_share_time", x.daily_share_time)
          .Int("day_max_score", x.day_max_score);
    });
  });
}

std::optional<RankBackData> ParseRankBackData(const std::string& text) {
  return Parse<RankBackData>(text, [](In& in, RankBackData& r) {
    in.Int("code", r.code).Text("msg", r.msg).Object("data", [&](In& d) {
      d.Array("all_rank", r.data.all_rank, ReadRankUser);
      d.Object("my_rank", [&](In& m) { ReadRankUser(m, r.data.my_rank); });
    });
  });
}

// data must be a string or null; a number or an object there rejects the answer even when code is
// good.
std::optional<SubmitRankScoreResule> ParseSubmitRankScoreResule(const std::string& text) {
  return Parse<SubmitRankScoreResule>(
      text, [](In& in, SubmitRankScoreResule& r) { in.Int("code", r.code).Text("msg", r.msg).Text("data", r.data); });
}

std::optional<SubmitBaseInfoResule> ParseSubmitBaseInfoResule(const std::string& text) {
  return Parse<SubmitBaseInfoResule>(
      text, [](In& in, SubmitBaseInfoResule& r) { in.Int("code", r.code).Text("msg", r.msg).Text("data", r.data); });
}

// A msg member is ignored here, whatever its type.
std::optional<SensitiveWordCheckResule> ParseSensitiveWordCheckResule(const std::string& text) {
  return Parse<SensitiveWordCheckResule>(
      text, [](In& in, SensitiveWordCheckResule& r) { in.Int("code", r.code).Text("data", r.data); });
}

// --- Bonus service ---

std::string ToJson(const TakeBonusStruct& r) {
  // is_open is written as JSON true or false, and user_id as a number.
  return Dump({{"user_id", r.user_id}, {"amount", r.amount}, {"sign", T(r.sign)}, {"is_open", r.is_open}});
}

// The answer's user_id is read as a text, unlike the number sent in TakeBonusStruct, so it has to
// be converted before it can be used there.
std::optional<WeChatStruct> ParseWeChatStruct(const std::string& text) {
  return Parse<WeChatStruct>(text, [](In& in, WeChatStruct& r) {
    in.Int("code", r.code).Text("msg", r.msg).Object("data", [&](In& d) {
      WeChatLoginData& x = r.data;
      d.Text("user_id", x.user_id)
          .Text("nick_name", x.nick_name)
          .Text("head_image", x.head_image)
          .Text("share_code", x.share_code)
          .Text("download_url", x.download_url)
          .Int("max_amount", x.max_amount)
          .Int("total_amount", x.total_amount);
    });
  });
}

}  // namespace game
