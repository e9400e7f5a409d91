// The client of the mini-game gateway, which holds the player's online identity and the
// leaderboard: it registers the device at start-up, uploads the prosperity after every
// finished floor, fetches the top hundred for the ranking panel and changes the nickname for
// the settings panel. Every request goes through the runner (NetMono); without it nothing is
// sent. One instance, created on first use; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/core/Services.h"
#include "game/core/SingleLevelHandle.h"
#include "game/network/NetRecords.h"

namespace game {

class NetMono;

enum class NetworkChangeInf : std::int32_t { Name = 0, Props = 1, Skins = 2, Picture = 3 };

class MiniGameSingleton : public Service<MiniGameSingleton> {
 public:

  NetMono* mono = nullptr;
  std::string m_TestPath;  // the gateway's base address
  std::string source = "android";
  std::string source_id;
  std::string game = "Skyperch20220928";
  std::string user_Id = "0011";
  std::string nick_name;
  // Copied from the login answer; kept, not used by the game.
  std::int64_t user_sex = 0;
  OptText head_image;
  std::int64_t user_exp = 0, user_gold = 0, user_diamonds = 0, user_gate_all = 0, max_score = 0,
               daily_share_time = 0;
  std::string user_props = "null";
  OptText user_skins;
  std::int64_t week_max_score = 0;

  // The runner hands itself over: keeps it, sets the device identifier and the default name.
  void SetMono(NetMono* m);
  // The start-up login (register) with source, source_id and game.
  void BeginNetwordLogin();
  void UploadRank(GamePattern pattern, std::int64_t score, const std::string& season,
                  std::function<void(const MiniUploadRank&)> callback = nullptr);
  void RankRequest(std::int64_t start, std::int64_t end, GamePattern pattern, const std::string& season,
                   std::function<void(const MiniRankBackData&)> callback);
  void ChangeInfo(NetworkChangeInf kind, const std::string& text, std::function<void(const MiniChangeInfo&)> callback);
  void ChangeInfoExp(std::int64_t exp, std::function<void(const MiniChangeInfo&)> callback);
  // Sent only with a callback; it receives the nickname.
  void GetRandomName(std::function<void(const std::string&)> callback);

  // While the time away is replayed no score goes out: the best of those the replay would
  // have sent is kept, and Release sends it once, after the login if that has not answered
  // yet (a score sent before it would only be refused). Release(false) drops it.
  void HoldUploads();
  void ReleaseUploads(bool send = true);
  bool UploadsHeld() const { return holdUploads_; }

  const std::string& GetUserID() const { return user_Id; }
  // The nickname; the offline one ("主角" until a login names the player) in the player's
  // language.
  std::string GetUserName() const;
  void SetUserName(const std::string& name) {
    nick_name = name;
    named_ = true;
  }
  // Sets source_id and stores it as the device identifier.
  void SetSourceID(const std::string& id);
  // The platform name of the platform facade, or "01" when it has none.
  static std::string GetSeason();

 private:
  friend class ServiceStore;
  void OnServiceCreated();
  // The device identifier, made once per installation and kept under "UnrealUid".
  std::string CreateUnreal();
  void MiniGameLogin();
  void MiniGameLoginCallBackHandle(const std::string& text);
  void ChangeInfoRequest(const std::string& json, std::function<void(const MiniChangeInfo&)> callback);
  void SendHeldUpload();

  struct HeldUpload {
    GamePattern pattern;
    std::int64_t score;
    std::string season;
  };
  bool named_ = false;
  bool holdUploads_ = false;
  bool loggedIn_ = false;
  std::optional<HeldUpload> heldUpload_;
  // Released and waiting for the login's answer.
  bool sendHeldOnLogin_ = false;
};

}  // namespace game
