// The game's single entry to what the host platform provides: advertisements under the
// remote plan, toasts, vibration, the notch height, pages, the channel name, analytics
// events and the start of the host login. Every operation forwards to the Android bridge
// once it has registered; until then each logs its line and returns a neutral value, so
// the game runs without a host and simply grants no advertisement reward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/platform/AdConfigType.h"
#include "game/platform/LoginAdapter.h"

namespace game {

class AndroidManager;
struct GameSeams;
class QuUserManager;

class QuGame {
 public:
  using Action = std::function<void()>;
  static constexpr int InsType = 1;
  static constexpr int VideoType = 2;

  // Draws against the occasion's plan and shows what it says; returns at once. The reward
  // runs at most once, on the main loop, 0.1 s of real time after the host's "success".
  // Without a Default the occasion's own default plan is used.
  static void ShowAd(AdConfigType type, Action reward = {}, std::optional<std::string> Default = std::nullopt);
  static void OpenAd(Action action);
  static void OpenAdInters();
  static void OpenAdBanner();
  static void OpenAdNativeBanner(int percentHeight);
  static void OpenAdNativeInters();
  static void OpenAdExpress(int percentTop, int percentLeft, int percentWidth, int percentHeight,
                            Action ignored = {});
  static void CloseAdBanner();
  static void OpenAdSplash();
  static void OpenAdExpressV2(int percentTop, int percentLeft, int percentWidth, int percentHeight);
  static void ClostExpressAd();
  static bool IsAdReady();
  static void ShowToast(const std::string& msg);
  static void Shock(int time, int size);
  static void DoLogin(LoginSuccessFn success, LoginFailedFn failure);
  static void DoGetTokenAndSsoid(LoginSuccessFn success, LoginFailedFn failure);
  static void DoGetUserInfo(LoginSuccessFn success, LoginFailedFn failure);
  static void DoExit(LoginSuccessFn success, LoginFailedFn failure);
  static void JumpLeisureSubject();
  static void ShowPrivacyPolicy();
  static void ShowUserAgreement();
  static void ShowFeedback();
  static bool OpenStoreReviewPage();
  static std::string GetPlatformName();
  static std::string ObtainGameControlConf(const std::string& key, const std::string& dv);
  static int GetBangHeight();
  static void GameLevelEvent(const std::string& gameLevelKey, int gameStaus, std::int64_t gameDuration,
                             const std::string& userLevel);
  static void OrdinaryEvent(const std::string& eventKey);
  // By position in the analytics event table.
  static void OrdinaryEvent(int eventKeyIndex);
  // Counted: the first ten uses of a name are ten different table positions.
  static void NameOfOrdinaryEvent(const std::string& name);
  static void BeginLogin();

  // The native SDK's route for rewarded and express videos; the host route does not use it.
  static void OpenMaiLiangAd(Action action);
  static void OpenMaiLiangAdExpress(int percentWidth, int percentHeight, int percentLeft, int percentTop,
                                    Action action);

  static void SetMono(std::shared_ptr<AndroidManager> bridge);
  static std::shared_ptr<AndroidManager> manager();
  static QuUserManager* userManager();

  // Fills the seams' advertisement hook (requests by occasion name). The analytics table's
  // row names come from the seams too: until the table reader is connected there is no
  // table, hence no row.
  static void FillSeams(GameSeams& seams);
  // Tests only: no bridge, no login manager.
  static void ResetForTests();
};

}  // namespace game
