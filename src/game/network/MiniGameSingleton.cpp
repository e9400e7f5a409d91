/*
 * Talks to the game gateway: it registers the player, keeps the profile that comes back, and posts
 * rank queries, score uploads and profile changes as JSON through mono. SetMono supplies the
 * transport and the identity, and MiniGameLogin comes next, because the rank and profile calls
 * return early until its answer has filled user_Id. Uploads can be held back, in which case one
 * best score waits for the release and, if need be, for the login. Answers to these calls reach
 * the caller's callback only when they parse and carry code 0.
 */
#include "game/network/MiniGameSingleton.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/LogMag.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkConfig.h"
#include "game/core/GameSeams.h"
#include "game/core/Texts.h"

namespace game {
namespace {



// The shared failure path: the parse or code error, the toast and the failure text.
void Fail(bool parsed, std::int64_t code, const char* parseError, const char* failureText) {
  if (!parsed) engine::Log::Error(parseError);
  else engine::Log::Error("Code:" + std::to_string(code));
  GameSeams::ShowToast(TxZh("toast.dataError"));
  engine::Log::Info(failureText);
}

// The answer handler of a gateway call: an answer read with code 0 goes to callback, any
// other down the failure path.
template <typename Answer>
NetMono::TextCallback Answered(std::optional<Answer> (*parse)(const std::string&), const char* parseError,
                               const char* failureText, std::function<void(const Answer&)> callback) {
  // The two texts are kept as bare pointers until the answer arrives, so callers must pass strings
  // that live that long, as literals do. On failure the callback is not called at all.
  return [parse, parseError, failureText, callback = std::move(callback)](const std::string& text) {
    const std::optional<Answer> a = parse(text);
    if (!a || a->code != 0) {
      // Without a parsed answer the 0 is only a filler; Fail logs the parse error and ignores the
      // code.
      Fail(a.has_value(), a ? a->code : 0, parseError, failureText);
      return;
    }
    if (callback) callback(*a);
  };
}

}  // namespace

void MiniGameSingleton::OnServiceCreated() {
  m_TestPath = NetworkConfig::Current().gatewayBase;
}

// A null m only detaches the transport and leaves the identity as it is. A real one loads the
// identity and puts the placeholder name back until a login answer brings the player's own.
void MiniGameSingleton::SetMono(NetMono* m) {
  mono = m;
  if (!m) return;
  source_id = CreateUnreal();
  nick_name = "主角";
  named_ = false;
}

std::string MiniGameSingleton::GetUserName() const {
  // The placeholder is a game text and goes through translation; a name from the gateway is shown
  // exactly as it came.
  return named_ ? nick_name : Texts::Instance().Display(nick_name);
}

// The order is the stored id, then the device's, then a made-up one. Whichever is found gets
// stored, so later starts return the same identity even if the device id changes.
std::string MiniGameSingleton::CreateUnreal() {
  engine::Engine& e = engine::Engine::Get();
  const std::string stored = e.store().GetString("UnrealUid");
  if (!stored.empty()) return stored;
  std::string id = e.app().deviceUniqueIdentifier;
  if (id.empty()) {
    static const char* const kParts[] = {"Quz", "kk", "bd", "alki", "soie", "las", "sf", "f21a"};
    // Each part is followed by a drawn two-digit number, so "Quz" and 42 begin the id with
    // "Quz42".
    for (const char* part : kParts) id += part + std::to_string(e.random().Range(10, 99));
    id += "fas";
  }
  e.store().SetString("UnrealUid", id);
  return id;
}

void MiniGameSingleton::SetSourceID(const std::string& id) {
  // An empty id stored as the identity would make the next start a new player.
  if (id.empty()) return;
  // Member and store change together, so the next registration and the next start use the same id.
  source_id = id;
  engine::Engine::Get().store().SetString("UnrealUid", id);
}

std::string MiniGameSingleton::GetSeason() {
  const std::string platform = GameSeams::PlatformName();
  return platform.empty() ? "01" : platform;
}

void MiniGameSingleton::BeginNetwordLogin() { MiniGameLogin(); }

void MiniGameSingleton::MiniGameLogin() {
  if (!mono) {
    engine::Log::Info("__MiniGameLogin __WeChatTakeBonus mono is null");
    return;
  }
  MiniRegisterStruct r;
  r.source = source;
  r.source_id = source_id;
  r.game = game;
  // A new player is named in the language they play in; a known one keeps the stored name.
  r.lang = std::string(Texts::Code(Texts::Current()));
  mono->PostData(m_TestPath + "/mini/register", ToJson(r),
                 [](const std::string& text) { Instance().MiniGameLoginCallBackHandle(text); });
}

void MiniGameSingleton::MiniGameLoginCallBackHandle(const std::string& text) {
  LogMag::Log(text);
  const std::optional<MiniStruct> a = ParseMiniStruct(text);
  // An unreadable answer or a non-zero code leaves the profile and the login flags untouched.
  if (!a) {
    engine::Log::Error("__MiniGameLoginCallBackHandle 数据无法解析");
    return;
  }
  if (a->code != 0) return;
  loggedIn_ = true;
  named_ = true;
  const MiniLoginData& d = a->data;
  // A missing user_id becomes empty, which keeps the calls that need a player from being sent.
  user_Id = d.user_id.value_or("");
  nick_name = d.user_name.value_or("");
  user_sex = d.user_sex;
  head_image = d.user_image;
  user_exp = d.user_exp;
  user_gold = d.user_gold;
  user_diamonds = d.user_diamonds;
  user_gate_all = d.user_gate_all;
  max_score = d.max_score;
  daily_share_time = d.daily_share_time;
  user_props = d.user_props;
  user_skins = d.user_skins;
  week_max_score = d.week_max_score;
  // Has to come last: UploadRank gives up while user_Id is empty, and the held score would already
  // have been cleared.
  if (sendHeldOnLogin_) SendHeldUpload();
}

// Starts a fresh hold; a score kept from an earlier one, even one waiting for the login, is
// discarded.
void MiniGameSingleton::HoldUploads() {
  holdUploads_ = true;
  heldUpload_.reset();
  sendHeldOnLogin_ = false;
}

void MiniGameSingleton::ReleaseUploads(bool send) {
  // Lifted before anything is sent, otherwise UploadRank would put the score straight back on
  // hold.
  holdUploads_ = false;
  if (!send) {
    heldUpload_.reset();
    return;
  }
  if (loggedIn_) {
    SendHeldUpload();
  } else {
    // Before the login the score stays in heldUpload_ and the login answer sends it; with nothing
    // held there is nothing to wait for.
    sendHeldOnLogin_ = heldUpload_.has_value();
  }
}

void MiniGameSingleton::SendHeldUpload() {
  sendHeldOnLogin_ = false;
  if (!heldUpload_) return;
  // Copied and cleared first, so the score goes out at most once.
  const HeldUpload held = *heldUpload_;
  heldUpload_.reset();
  engine::Log::Info("上传数据");
  UploadRank(held.pattern, held.score, held.season);
}

void MiniGameSingleton::RankRequest(std::int64_t start, std::int64_t end, GamePattern pattern,
                                    const std::string& season, std::function<void(const MiniRankBackData&)> callback) {
  if (!mono || user_Id.empty()) {
    engine::Log::Info("RankingsSingleton __RankRequest mono is null user_Id:" + user_Id);
    return;
  }
  MiniRankRequestData r;
  r.user_id = user_Id;
  r.start_num = start;
  r.end_num = end;
  r.game = game;
  r.rank_type = 4;
  r.season = season;
  r.check_point = GamePatternName(pattern);
  mono->PostData(m_TestPath + "/mini/rank/get_rank", ToJson(r),
                 Answered(ParseMiniRankBackData, "__RankingsRequestCallBackHandle 数据无法解析", "__RankRequest 数据获取异常", std::move(callback)));
}

void MiniGameSingleton::UploadRank(GamePattern pattern, std::int64_t score, const std::string& season,
                                   std::function<void(const MiniUploadRank&)> callback) {
  if (holdUploads_) {
    // Only the highest score survives, whatever its pattern or season: 300, 500, 400 leaves 500,
    // and an equal score keeps the earlier one. The callback is not kept with it.
    if (!heldUpload_ || score > heldUpload_->score) heldUpload_ = HeldUpload{pattern, score, season};
    return;
  }
  if (!mono || user_Id.empty()) return;
  MiniUploadRankData r;
  r.user_id = user_Id;
  r.game = game;
  r.season = season;
  r.check_point = GamePatternName(pattern);
  r.check_point_score = score;
  mono->PostData(m_TestPath + "/mini/rank/upload_game_data", ToJson(r),
                 Answered(ParseMiniUploadRank, "__UploadRankCallBackHandle 数据无法解析", "__UploadRank 数据获取异常", std::move(callback)));
}

void MiniGameSingleton::ChangeInfo(NetworkChangeInf kind, const std::string& text,
                                   std::function<void(const MiniChangeInfo&)> callback) {
  if (!mono || user_Id.empty()) return;
  MiniChangeInfoData r;
  r.user_id = user_Id;
  // One call fills in one field, chosen by kind; the others keep their defaults.
  switch (kind) {
    case NetworkChangeInf::Name: r.user_name = text; break;
    case NetworkChangeInf::Props: r.user_props = text; break;
    case NetworkChangeInf::Skins: r.user_skins = text; break;
    case NetworkChangeInf::Picture: r.user_image = text; break;
  }
  ChangeInfoRequest(ToJson(r), std::move(callback));
}

// Experience is a number and travels in its own request structure, but to the same address as the
// text fields.
void MiniGameSingleton::ChangeInfoExp(std::int64_t exp, std::function<void(const MiniChangeInfo&)> callback) {
  if (!mono || user_Id.empty()) {
    engine::Log::Info("RankingsSingleton __ChangeInfo mono is null user_Id:" + user_Id);
    return;
  }
  MiniChangeInfoData2 r;
  r.user_id = user_Id;
  r.user_exp = exp;
  mono->PostData(m_TestPath + "/mini/improve_user_base_info", ToJson(r),
                 Answered(ParseMiniChangeInfo, "__UploadRankCallBackHandle 数据无法解析", "__ChangeInfo 数据获取异常", std::move(callback)));
}

// Relies on the caller having checked mono. The raw answer is logged before it is parsed, so an
// unreadable one can still be seen in the log.
void MiniGameSingleton::ChangeInfoRequest(const std::string& json, std::function<void(const MiniChangeInfo&)> callback) {
  auto answered = Answered(ParseMiniChangeInfo, "__UploadRankCallBackHandle 数据无法解析", "__ChangeInfo 数据获取异常",
                           std::move(callback));
  mono->PostData(m_TestPath + "/mini/improve_user_base_info", json, [answered](const std::string& text) {
    engine::Log::Info("开始请求__ChangeInfo返回内容:" + text);
    answered(text);
  });
}

void MiniGameSingleton::GetRandomName(std::function<void(const std::string&)> callback) {
  // Needs no user_Id, so a name can be fetched before the login. Without a callback nobody would
  // receive it, and no request is made.
  if (!mono || !callback) return;
  mono->GetData(m_TestPath + "/tool/random/nick_name?lang=" + Texts::Code(Texts::Current()), [callback](const std::string& text) {
    const std::optional<MiniGetRandomName> a = ParseMiniGetRandomName(text);
    if (!a || a->code != 0) {
      Fail(a.has_value(), a ? a->code : 0, "__RandomCallBackHandle 数据无法解析", "__ChangeInfo 数据获取异常");
      return;
    }
    // A good answer without a name arrives as an empty string, which the callback has to expect.
    callback(a->data.value_or(""));
  });
}

}  // namespace game
