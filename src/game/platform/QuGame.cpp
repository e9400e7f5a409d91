/*
 * Passes the game's calls to the registered bridge and makes a few decisions itself: whether an
 * advertisement plan wins its draw, that a hosted video pays at most once, and whether vibration
 * is allowed. ShowAd reads the plan, draws, and goes on to OpenAd or OpenAdInters. A video's
 * answer comes back on the host's thread and is posted to the main loop before the reward is
 * scheduled. SetMono has to store a bridge first, or the forwarded calls only log.
 */
#include "game/platform/QuGame.h"

#include <atomic>
#include <charconv>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/MainManager.h"
#include "game/core/GameSeams.h"
#include "game/platform/AndroidManager.h"
#include "game/platform/OpenAdCallback.h"
#include "game/platform/QuAds.h"
#include "game/platform/QuSdk.h"
#include "game/platform/QuUserManager.h"
#include "game/core/DelayHandle.h"
#include "game/core/Texts.h"

namespace game {
namespace {

// Toasts travel as their Chinese texts; the screen shows them in the player's language.
std::string NoVideo() { return TxZh("toast.noVideo"); }
std::string VideoUnfinished() { return TxZh("toast.videoUnfinished"); }
constexpr float kRewardDelay = 0.1f;
// Advertisement positions of the native SDK: the rewarded video and the express ad.
constexpr const char* kVideoPosition = "game_video";
constexpr const char* kExpressPosition = "express";

// The bridge is set and read on the main thread; the mutex only keeps a late host
// thread's read of it well-defined.
std::mutex g_managerMutex;
std::shared_ptr<AndroidManager> g_manager;
std::shared_ptr<QuUserManager> g_userManger;

// Returns a copy of the pointer, so the bridge stays alive through the caller's use even if
// SetMono replaces it meanwhile. The lock is released before that use, so a bridge method may call
// back into QuGame without deadlocking.
std::shared_ptr<AndroidManager> Bridge() {
  std::lock_guard lock(g_managerMutex);
  return g_manager;
}

// One rewarded-video request: single use, whichever thread reports first.
struct VideoRequest {
  std::atomic<bool> m_isSuccessLock{false};
  QuGame::Action action;
  engine::MainLoop* mainLoop = nullptr;
};

// Accepts a number only when it fills the whole text: "30" gives 30, while "30%", " 30", "+30" and
// a value too large for int give none.
std::optional<int> ParseWhole(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Main thread: the reward goes to the real-time delay scheduler.
void ScheduleReward(QuGame::Action action) {
  // The delay handle is preferred; without one the engine's routines do the waiting, and with
  // neither the action is dropped.
  if (DelayHandle* delays = DelayHandle::Main()) {
    delays->DelayCallUnScale(kRewardDelay, std::move(action));
  } else if (engine::Engine* e = engine::Engine::TryGet()) {
    e->routines().Wait(kRewardDelay, std::move(action), true);
  }
}

// Unlike OpenAd, this pays straight from the closing callback, without ScheduleReward's delay. A
// null info counts as an unfinished video, and the toasts go through QuSdk instead of the bridge.
std::shared_ptr<OpenAdCallback> NativeVideoCallbacks(QuGame::Action action) {
  auto onClosed = [action = std::move(action)](std::shared_ptr<AdInfo> info) {
    if (info && info->hasReward()) {
      if (action) action();
    } else {
      QuSdk::showToast(VideoUnfinished());
    }
  };
  return std::make_shared<OpenAdCallbackDelegate>(
      [](std::shared_ptr<AdInfo>) {}, [](int, const std::string&) { QuSdk::showToast(NoVideo()); },
      std::move(onClosed));
}

}  // namespace

void QuGame::SetMono(std::shared_ptr<AndroidManager> bridge) {
  std::lock_guard lock(g_managerMutex);
  g_manager = std::move(bridge);
}

std::shared_ptr<AndroidManager> QuGame::manager() { return Bridge(); }

QuUserManager* QuGame::userManager() { return g_userManger.get(); }

void QuGame::ResetForTests() {
  SetMono(nullptr);
  g_userManger.reset();
}

void QuGame::FillSeams(GameSeams& seams) {
  // An unknown occasion ends in the log, with neither advertisement nor reward. An empty
  // defaultPlan is still passed on as a value, so ShowAd does not fall back to the occasion's own
  // default.
  seams.showAd = [](const std::string& occasion, std::function<void()> reward,
                    const std::string& defaultPlan) {
    const std::optional<AdConfigType> type = AdConfigTypeFromName(occasion);
    if (!type) {
      engine::Log::Info("QuGame unknown advertisement occasion " + occasion);
      return;
    }
    ShowAd(*type, std::move(reward), defaultPlan);
  };
}

void QuGame::ShowAd(AdConfigType type, Action reward, std::optional<std::string> Default) {
  const std::string key = EnumToStr(type);
  // The plan is text such as "2+30": kind 2 is VideoType and 30 is the percentage. Without a
  // bridge the result is empty whatever the default, and nothing is shown.
  const std::string plan = ObtainGameControlConf(key, Default ? *Default : DefaultAdPlan(type));
  if (plan.empty()) return;
  const std::size_t plus = plan.find('+');
  if (plus == std::string::npos) return;
  // The text is cut at the first '+', so "2+30+5" leaves "30+5", which ParseWhole turns down. A
  // zero on either side switches the occasion off before a random number is drawn.
  const std::optional<int> kind = ParseWhole(std::string_view(plan).substr(0, plus));
  const std::optional<int> percent = ParseWhole(std::string_view(plan).substr(plus + 1));
  if (!kind || !percent || *kind == 0 || *percent == 0) return;
  const int draw = engine::Engine::Get().random().Range(1, 101);
  // A draw equal to the percentage still wins: with 30, a draw of 30 goes on and 31 stops.
  if (draw > *percent) return;
  // The reward travels only with a video. InsType opens its advertisement without it, and a kind
  // other than 1 or 2 does nothing.
  if (*kind == VideoType) {
    OpenAd([reward = std::move(reward)] {
      if (reward) reward();
    });
  } else if (*kind == InsType) {
    OpenAdInters();
  }
}

void QuGame::OpenAd(Action action) {
  const std::shared_ptr<AndroidManager> bridge = Bridge();
  if (!bridge) {
    engine::Log::Info("QuGame __OpenAd manager is null");
    return;
  }
  auto request = std::make_shared<VideoRequest>();
  request->action = std::move(action);
  // Fetched here so that the host's thread need not look up the engine. The pointer is raw, so the
  // engine must outlive the callback.
  request->mainLoop = &engine::Engine::Get().mainLoop();
  // The host's thread: compare, take the lock, hand over; nothing else.
  bridge->OpenAd([request](const std::string& result) {
    if (result != "success") {
      // This path leaves the lock alone, so a success that follows can still pay.
      request->mainLoop->Post([] { ShowToast(NoVideo()); });
      return;
    }
    // exchange returns the previous value, so of several successes, even on different threads,
    // exactly one reads false and goes on. That is what lets the task below move the action out:
    // no second task reads it.
    if (request->m_isSuccessLock.exchange(true)) {
      engine::Log::Error("Android 重复调用");
      return;
    }
    request->mainLoop->Post([request] { ScheduleReward(std::move(request->action)); });
  });
}

// The arguments in call are evaluated only when there is a bridge. Without one, callbacks handed
// in are dropped, so a login requested then reports neither success nor failure.
#define SKYPERCH_FORWARD(call, line) \
  if (const auto bridge = Bridge()) {  \
    bridge->call;                      \
  } else {                             \
    engine::Log::Info(line);           \
  }

void QuGame::OpenAdInters() { SKYPERCH_FORWARD(OpenAdInters(), "QuGame __OpenAd manager is null") }
void QuGame::OpenAdBanner() { SKYPERCH_FORWARD(OpenAdBanner(), "QuGame __OpenAd manager is null") }
void QuGame::OpenAdNativeBanner(int percentHeight) {
  SKYPERCH_FORWARD(OpenAdNativeBanner(percentHeight), "QuGame __OpenAd manager is null")
}
void QuGame::OpenAdNativeInters() { SKYPERCH_FORWARD(OpenAdNativeInters(), "QuGame __OpenAd manager is null") }

void QuGame::OpenAdExpress(int percentTop, int percentLeft, int percentWidth, int percentHeight, Action) {
  engine::Log::Info("percentTop:" + std::to_string(percentTop) + "    percentLeft:" + std::to_string(percentLeft) +
                    "   percentWidth:" + std::to_string(percentWidth) +
                    "   percentHeight:" + std::to_string(percentHeight));
  SKYPERCH_FORWARD(OpenAdExpress(percentTop, percentLeft, percentWidth, percentHeight),
                   "QuGame __OpenAd manager is null")
}

void QuGame::CloseAdBanner() { SKYPERCH_FORWARD(CloseAdBanner(), "QuGame __CloseAdBanner manager is null") }
void QuGame::OpenAdSplash() { SKYPERCH_FORWARD(OpenAdSplash(), "QuGame __OpenAd manager is null") }
void QuGame::OpenAdExpressV2(int percentTop, int percentLeft, int percentWidth, int percentHeight) {
  SKYPERCH_FORWARD(OpenAdExpressV2(percentTop, percentLeft, percentWidth, percentHeight),
                   "QuGame __OpenAd manager is null")
}
void QuGame::ClostExpressAd() { SKYPERCH_FORWARD(ClostExpressAd(), "QuGame __ClostNativeAd manager is null") }
void QuGame::ShowToast(const std::string& msg) { SKYPERCH_FORWARD(ShowToast(msg), "QuGame __ShowToast manager is null") }

void QuGame::DoLogin(LoginSuccessFn success, LoginFailedFn failure) {
  SKYPERCH_FORWARD(DoLogin(std::move(success), std::move(failure)), "QuGame __DoLogin manager is null")
}
void QuGame::DoGetTokenAndSsoid(LoginSuccessFn success, LoginFailedFn failure) {
  SKYPERCH_FORWARD(DoGetTokenAndSsoid(std::move(success), std::move(failure)),
                   "QuGame __DoGetTokenAndSsoid manager is null")
}
void QuGame::DoGetUserInfo(LoginSuccessFn success, LoginFailedFn failure) {
  SKYPERCH_FORWARD(DoGetUserInfo(std::move(success), std::move(failure)), "QuGame __DoGetUserInfo manager is null")
}
void QuGame::DoExit(LoginSuccessFn success, LoginFailedFn failure) {
  SKYPERCH_FORWARD(DoExit(std::move(success), std::move(failure)), "QuGame __DoExit manager is null")
}
void QuGame::JumpLeisureSubject() {
  SKYPERCH_FORWARD(JumpLeisureSubject(), "QuGame __JumpLeisureSubject manager is null")
}
void QuGame::ShowPrivacyPolicy() { SKYPERCH_FORWARD(ShowPrivacyPolicy(), "QuGame __ShowPrivacyPolicy manager is null") }
void QuGame::ShowUserAgreement() { SKYPERCH_FORWARD(ShowUserAgreement(), "QuGame __ShowUserAgreement manager is null") }
void QuGame::ShowFeedback() { SKYPERCH_FORWARD(ShowFeedback(), "QuGame __ShowUserAgreement manager is null") }
void QuGame::GameLevelEvent(const std::string& gameLevelKey, int gameStaus, std::int64_t gameDuration,
                            const std::string& userLevel) {
  SKYPERCH_FORWARD(GameLevelEvent(gameLevelKey, gameStaus, gameDuration, userLevel),
                   "QuGame __GameLevelEvent manager is null")
}
void QuGame::OrdinaryEvent(const std::string& eventKey) {
  SKYPERCH_FORWARD(OrdinaryEvent(eventKey), "QuGame __OrdinaryEvent manager is null")
}

#undef SKYPERCH_FORWARD

bool QuGame::IsAdReady() {
  if (const auto bridge = Bridge()) return bridge->IsAdReady();
  engine::Log::Info("QuGame __IsAdReady manager is null");
  return false;
}

bool QuGame::OpenStoreReviewPage() {
  if (const auto bridge = Bridge()) return bridge->OpenStoreReviewPage();
  engine::Log::Info("QuGame __OpenStoreReviewPage manager is null");
  return false;
}

std::string QuGame::GetPlatformName() {
  if (const auto bridge = Bridge()) return bridge->GetPlatformName();
  engine::Log::Info("QuGame __GetPlatformName manager is null");
  return {};
}

std::string QuGame::ObtainGameControlConf(const std::string& key, const std::string& dv) {
  if (const auto bridge = Bridge()) return bridge->ObtainGameControlConf(key, dv);
  return {};
}

int QuGame::GetBangHeight() {
  if (const auto bridge = Bridge()) return bridge->GetBangHeight();
  engine::Log::Info("QuGame GetBangHeight manager is null");
  return 1;
}

void QuGame::Shock(int time, int size) {
  const auto bridge = Bridge();
  if (!bridge) {
    engine::Log::Info("QuGame __Shock manager is null");
    return;
  }
  // The player's setting counts only once MainManager exists; before that, vibration is taken as
  // allowed.
  const bool shake = !MainManager::HasInstance() || MainManager::Instance().isShake();
  if (!shake) {
    engine::Log::Info("isShake manager is close");
    return;
  }
  bridge->Shock(time, size);
}

void QuGame::OrdinaryEvent(int eventKeyIndex) {
  // An unset hook, a missing row, an empty name and "NoName" all end the same way: the index is
  // logged and no event is sent.
  const auto& buriedPointName = GameSeams::Current().buriedPointName;
  const std::optional<std::string> name = buriedPointName ? buriedPointName(eventKeyIndex) : std::nullopt;
  engine::Log::Info("埋点:索引数:" + std::to_string(eventKeyIndex) + "  name:" + name.value_or(""));
  if (!name || name->empty() || *name == "NoName") {
    engine::Log::Info("QuGame __OrdinaryEvent data.Name is null");
    return;
  }
  OrdinaryEvent(*name);
}

void QuGame::NameOfOrdinaryEvent(const std::string& name) {
  int base = 0;
  if (name == "PatternRandom") base = 76;
  else if (name == "PatternStandard") base = 86;
  else if (name == "PatternTeamSports") base = 96;
  else if (name == "PatternClassical") base = 106;
  else if (name == "PatternPersonal") base = 116;
  engine::KeyValueStore& store = engine::Engine::Get().store();
  // Capping the count at 9 keeps a name inside its own ten positions. For "PatternRandom" a count
  // of 0 gives 76 and 9 gives 85; later uses stay at 85, just short of "PatternStandard" at 86.
  const int count = std::min(9, store.GetInt(name));
  engine::Log::Info("最终索引:" + std::to_string(base + count));
  OrdinaryEvent(base + count);
  store.SetInt(name, count + 1);
}

void QuGame::BeginLogin() {
  // A shared_ptr has to own the manager, because its callbacks use weak_from_this; on an unowned
  // object that pointer is empty and successful answers would be ignored.
  if (!g_userManger) g_userManger = std::make_shared<QuUserManager>();
  g_userManger->BeginLogin();
}

void QuGame::OpenMaiLiangAd(Action action) {
  QuAds::openAd(kVideoPosition, 0, NativeVideoCallbacks(std::move(action)));
}

// The order is width, height, left, top, whereas OpenAdExpress takes top, left, width, height. All
// are int, so a mixed-up call still compiles.
void QuGame::OpenMaiLiangAdExpress(int percentWidth, int percentHeight, int percentLeft, int percentTop,
                                   Action action) {
  QuAds::openExpressAd(kExpressPosition, percentWidth, percentHeight, percentLeft, percentTop, 0,
                       NativeVideoCallbacks(std::move(action)));
}

}  // namespace game
