/*
 * Turns each account operation into a JSON or form post through the runner and parses the answer
 * in a lambda. SetMono comes first, then the login, whose answer stores the user id that ranking,
 * score and profile requests carry; until that id is positive they return without calling back.
 * Only the word check needs no login.
 */
#include "game/network/UserInfoSingleton.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/LogMag.h"
#include "game/network/NetMono.h"
#include "game/network/NetworkConfig.h"
#include "game/core/GameSeams.h"
#include "game/core/Texts.h"

namespace game {
namespace {


constexpr const char* kParseError = "数据无法解析";

// Logs a failed answer; true when the answer is good.
template <typename R>
bool Check(const std::optional<R>& a) {
  // A missing value means the text did not parse; a parsed answer still fails when its code isn't
  // 0.
  if (!a) {
    engine::Log::Error(kParseError);
    return false;
  }
  if (a->code != 0) {
    engine::Log::Error("Code:" + std::to_string(a->code));
    return false;
  }
  return true;
}

}  // namespace

void UserInfoSingleton::OnServiceCreated() {
  // Copied once at creation, so a later change of the configuration reaches only a new instance.
  m_Path = NetworkConfig::Current().accountBase;
}

void UserInfoSingleton::SetMono(NetMono* m) {
  mono = m;
  if (!m) return;
  user_name = "Giraffe";
  // An id set beforehand is kept; otherwise the stored one is taken.
  source_id = GetUnrealUid();
}

std::string UserInfoSingleton::GetUnrealUid() const {
  if (!source_id.empty()) return source_id;
  return engine::Engine::Get().store().GetString("UnrealUid");
}

void UserInfoSingleton::BeginNetwordLogin() {
  if (!mono) return;
  RankingsLoginStruct r;
  r.source = source;
  r.source_id = GetUnrealUid();
  r.game = game;
  mono->PostData(m_Path + "/users/login_by_source_id_0", ToJson(r),
                 [](const std::string& text) { Instance().NetWordLogin(text); });
}

void UserInfoSingleton::NetWordLogin(const std::string& text) {
  LogMag::Log(text);
  const std::optional<UserInfo> a = ParseUserInfo(text);
  if (!Check(a)) return;
  user_Id = a->data.user_id;
  user_name = a->data.user_name.value_or("");
  // The image comes from the locally stored avatar number, as text, not from the answer.
  user_image = std::to_string(engine::Engine::Get().store().GetInt("PlayerAvatar"));
}

void UserInfoSingleton::RankRequest(std::int64_t rankType, std::function<void(const RankBackData&)> callback) {
  if (user_Id <= 0 || !mono) return;
  RankRequestData r;
  r.user_id = user_Id;
  r.start_num = 0;
  r.end_num = 99;
  r.rank_type = rankType;
  mono->PostData(m_Path + "/rank/pbhqe", ToJson(r), [rankType, callback](const std::string& text) {
    const std::optional<RankBackData> a = ParseRankBackData(text);
    // On failure the player sees a toast and the callback isn't run.
    if (!Check(a)) {
      GameSeams::ShowToast(TxZh("toast.dataError"));
      return;
    }
    // Type 0 fills m_Data2 and type 1 m_Data1; other types reach only the callback.
    if (rankType == 0) Instance().m_Data2 = *a;
    else if (rankType == 1) Instance().m_Data1 = *a;
    if (callback) callback(*a);
  });
}

void UserInfoSingleton::SubmitScore(std::int64_t score, std::int64_t rankType) {
  if (user_Id <= 0 || !mono) return;
  SubmitRankScore r;
  r.user_id = user_Id;
  r.rank_type = rankType;
  r.score = score;
  // The answer is parsed only so that a failure gets logged.
  mono->PostData(m_Path + "/upload_game_score/pbhqe", ToJson(r),
                 [](const std::string& text) { Check(ParseSubmitRankScoreResule(text)); });
}

void UserInfoSingleton::SubmitBase(std::int64_t avatar) {
  if (!mono || user_Id <= 0 || user_name.empty()) return;
  SubmitBaseInfo r;
  r.user_id = user_Id;
  r.user_name = user_name;
  r.user_image = std::to_string(avatar);
  mono->PostData(m_Path + "/users/improve_user_baseI_info_0", ToJson(r),
                 [](const std::string& text) { Check(ParseSubmitBaseInfoResule(text)); });
}

void UserInfoSingleton::SubmitName(const std::string& name,
                                   std::function<void(const std::optional<SubmitBaseInfoResule>&)> callback) {
  if (!mono || user_Id <= 0 || name.empty()) return;
  SubmitBaseInfo r;
  r.user_id = user_Id;
  r.user_name = name;
  // Sends the image remembered at login along with the new name; user_name itself stays unchanged
  // here.
  r.user_image = user_image;
  mono->PostData(m_Path + "/users/improve_user_baseI_info_0", ToJson(r), [callback](const std::string& text) {
    const std::optional<SubmitBaseInfoResule> a = ParseSubmitBaseInfoResule(text);
    const bool good = Check(a);
    // Unlike the leaderboard query, a failure is reported to the caller, as an empty value.
    if (callback) callback(good ? a : std::nullopt);
  });
}

void UserInfoSingleton::SensitiveWordCheck(const std::string& text, std::function<void(bool)> callback) {
  if (!mono) return;
  mono->PostUrl(m_Path + "/common/words_check", {{"text", text}}, [callback](const std::string& body) {
    const std::optional<SensitiveWordCheckResule> a = ParseSensitiveWordCheckResule(body);
    // Check isn't used because a non-zero code is a verdict here: code 0 gives true, any other
    // false.
    if (!a) {
      engine::Log::Error(kParseError);
      GameSeams::ShowToast(TxZh("toast.dataError"));
      return;
    }
    if (callback) callback(a->code == 0);
  });
}

}  // namespace game
