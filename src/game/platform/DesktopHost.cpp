/*
 * Plays the host application for the game: Call picks an action by method name and either returns
 * a configured value at once or answers later through the adapter in the first argument. Delayed
 * answers go through Later, which has two builds: a worker thread with a job list under mutex_, or
 * page timers that post to the main loop. Toasts and the video cover use the Screen hooks if set
 * and otherwise the MainManager, while pages go through the opener. Jobs capture copies of what
 * they need rather than the host itself.
 */
#include "game/platform/DesktopHost.h"

#include <sys/wait.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/eventloop.h>
// Selects the timer build of the constructor, destructor and Later; Worker then has no definition.
#define SKYPERCH_HOST_TIMERS 1
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/MainManager.h"
#include "game/core/GameSeams.h"

extern char** environ;

namespace game {
namespace {

// Null when the argument is absent or holds another type, so one check covers both. The pointer
// refers into args and must not outlive it.
template <typename T>
const T* Arg(const std::vector<HostValue>& args, std::size_t i) {
  return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

// The opener's full path from PATH, found before forking.
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry traditionally means the current directory; it is skipped, so no program
    // is picked up from there.
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

}  // namespace

#ifdef SKYPERCH_HOST_TIMERS

// mainLoop_ is null when no engine exists; timers then run their job directly.
DesktopHost::DesktopHost(PlatformConfig config)
    : config_(std::move(config)), mainLoop_(engine::Engine::TryGet() ? &engine::Engine::Get().mainLoop() : nullptr) {}

DesktopHost::~DesktopHost() = default;

namespace {

struct Timer {
  // Tied to the host's life_, which lets a timer that outlives the host notice it.
  engine::LifeToken::Watch alive;
  engine::MainLoop* loop;
  std::function<void()> run;
};

// Due: the job goes to the main loop, so it runs inside a frame as the worker's answers do.
void RunTimer(void* data) {
  // Takes back the ownership released in Later, so the job is freed on every path, including the
  // early return.
  const std::unique_ptr<Timer> timer(static_cast<Timer*>(data));
  if (!timer->alive) return;
  if (timer->loop) {
    timer->loop->Post(std::move(timer->run));
  } else {
    timer->run();
  }
}

}  // namespace

void DesktopHost::Later(double seconds, std::function<void()> run) {
  // The page's timer owns the job until it runs.
  auto timer = std::make_unique<Timer>(Timer{life_.watch(), mainLoop_, std::move(run)});
  // The browser wants milliseconds, so 1.5 seconds become 1500; a negative delay counts as 0.
  emscripten_set_timeout(&RunTimer, std::max(0.0, seconds) * 1000.0, timer.release());
}

#else

// worker_ is declared last in this build, so the mutex, the condition variable, the job list and
// stop_ all exist before the thread starts to use them.
DesktopHost::DesktopHost(PlatformConfig config)
    : config_(std::move(config)),
      mainLoop_(engine::Engine::TryGet() ? &engine::Engine::Get().mainLoop() : nullptr),
      worker_([this] { Worker(); }) {}

// Jobs not yet started are dropped, while one that is running is waited for in join.
DesktopHost::~DesktopHost() {
  {
    // Setting the flag under the lock keeps the worker from missing the wake-up between its check
    // of stop_ and its wait.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void DesktopHost::Later(double seconds, std::function<void()> run) {
  const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::max(0.0, seconds)));
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::chrono::steady_clock::now() + delay, std::move(run)});
  }
  // The new job may be due before the one the worker is sleeping for, so it has to look again.
  wake_.notify_all();
}

// The host's own thread: runs each job when it is due, earliest first.
void DesktopHost::Worker() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (jobs_.empty()) {
      wake_.wait(lock);
      continue;
    }
    // Among equal due times the first in the list wins, and erase keeps the order, so such jobs
    // run in the order they were added.
    const auto next = std::min_element(jobs_.begin(), jobs_.end(),
                                       [](const Job& a, const Job& b) { return a.due < b.due; });
    if (next->due > std::chrono::steady_clock::now()) {
      wake_.wait_until(lock, next->due);
      // The wait can end because of time, a new job, a stop or nothing at all, so everything is
      // examined afresh.
      continue;
    }
    // Taken out of the list before unlocking, because a Later from another thread may move the
    // list's storage.
    std::function<void()> run = std::move(next->run);
    jobs_.erase(next);
    // The job runs unlocked so that it can call Later itself, which takes the same mutex.
    lock.unlock();
    run();
    lock.lock();
  }
}

#endif

// With neither a hook nor a MainManager, the log line is all that remains of the toast.
void DesktopHost::Toast(const std::string& text) {
  engine::Log::Info("toast: " + text);
  if (screen_.showToast) {
    screen_.showToast(text);
  } else if (MainManager::HasInstance()) {
    MainManager::Instance().SeedUi(UiMessageType::ShowTips, UiMessage(text));
  }
}

void DesktopHost::ShowVideo(double seconds) {
  if (screen_.showVideo) {
    screen_.showVideo(seconds);
  } else if (MainManager::HasInstance()) {
    UiMessage cover;
    cover.seconds = seconds;
    MainManager::Instance().SeedUi(UiMessageType::ShowVideoCover, cover);
  }
}

void DesktopHost::HideVideo(const std::function<void()>& hook) {
  if (hook) {
    hook();
  } else if (MainManager::HasInstance()) {
    MainManager::Instance().SeedUi(UiMessageType::HideVideoCover);
  }
}

// The answer goes through Later even at zero delay, so the callback does not run on the caller's
// stack. The captured shared pointer keeps the adapter alive until then; without an adapter
// nothing is sent.
void DesktopHost::Answer(const HostLoginAnswer& answer, const std::vector<HostValue>& args) {
  const auto* adapter = Arg<std::shared_ptr<LoginAdapter>>(args, 0);
  if (!adapter || !*adapter) return;
  Later(0, [adapter = *adapter, answer] {
    if (answer.success) {
      adapter->onSuccess(answer.action, answer.json);
    } else {
      adapter->onFailed(answer.action, answer.json, answer.code);
    }
  });
}

void DesktopHost::OpenPage(const char* what, const std::string& address) {
  if (address.empty()) {
    engine::Log::Info(std::string("desktop host: no address configured for ") + what);
    return;
  }
  if (!Open(address)) engine::Log::Warning(std::string("desktop host: cannot open ") + what);
}

bool DesktopHost::Open(const std::string& address) const {
  // The host's own opener comes first, then the one from the seams; with neither, the result is
  // false.
  const PageOpener& opener = opener_ ? opener_ : GameSeams::Current().pageOpener;
  return opener && opener(address);
}

HostValue DesktopHost::Call(const std::string& method, const std::vector<HostValue>& args) {
  if (method == "ShowRewardVideoAd") {
    const auto* adapter = Arg<std::shared_ptr<ListenerAdapter>>(args, 0);
    if (!adapter || !*adapter) return {};
    engine::Log::Info("desktop host: rewarded video");
    // A video of no length (tests, screenshots) reports at once without a cover.
    const bool cover = config_.videoSeconds > 0;
    if (cover) ShowVideo(config_.videoSeconds);
    // The hide hook is copied now, so a later SetScreen does not change how this cover is removed.
    // Without a main loop, only the answer is given.
    Later(config_.videoSeconds, [loop = mainLoop_, cover, hide = screen_.hideVideo, adapter = *adapter] {
      // The cover goes before the answer, which hands the reward to the main loop too.
      if (loop && cover) loop->Post([hide] { HideVideo(hide); });
      adapter->CallBack("success");
    });
    return {};
  }
  // Returns the configured plan for the key, else the caller's fallback, else an empty string.
  if (method == "obtainGameControlConf") {
    const auto* key = Arg<std::string>(args, 0);
    const auto* fallback = Arg<std::string>(args, 1);
    if (key) {
      const auto it = config_.adPlans.find(*key);
      if (it != config_.adPlans.end()) return it->second;
    }
    return fallback ? *fallback : std::string();
  }
  if (method == "queryPlatform") return config_.channel;
  if (method == "isReady") return config_.adReady;
  if (method == "obtainBangsHeight") return std::int32_t{config_.bangHeight};
  if (method == "showToast") {
    if (const auto* text = Arg<std::string>(args, 0)) Toast(*text);
    return {};
  }
  // Answer returns nothing, so the comma supplies a default HostValue; the real result arrives
  // through the adapter. The page methods below use the same form.
  if (method == "doLogin") return Answer(config_.login, args), HostValue{};
  if (method == "doGetTokenAndSsoid") return Answer(config_.tokenAndSsoid, args), HostValue{};
  if (method == "doGetUserInfo") return Answer(config_.userInfo, args), HostValue{};
  if (method == "doExit") return Answer(config_.exit, args), HostValue{};
  if (method == "showPrivacyPolicy") return OpenPage("the privacy policy", config_.privacyPolicyUrl), HostValue{};
  if (method == "showUserAgreement") return OpenPage("the user agreement", config_.userAgreementUrl), HostValue{};
  if (method == "showFeedback") return OpenPage("the feedback page", config_.feedbackUrl), HostValue{};
  if (method == "jumpLeisureSubject") return OpenPage("the leisure page", config_.leisureSubjectUrl), HostValue{};
  if (method == "openStoreReviewPage") {
    // Unlike the other pages, this one tells the caller whether it opened.
    return !config_.storeReviewUrl.empty() && Open(config_.storeReviewUrl);
  }
  if (method == "ordinaryEvent") {
    if (const auto* key = Arg<std::string>(args, 0)) engine::Log::Info("desktop host: event " + *key);
    return {};
  }
  // Advertisements other than the rewarded video, vibration and level events: nothing to
  // show on the desktop.
  engine::Log::Info("desktop host: " + method);
  return {};
}

// True means that the opener process was started, not that a page appeared: the result of exec is
// seen only by the grandchild.
bool DesktopHost::OpenWithDesktop(const std::string& address) {
  // An address that looks like an option would be read as one by the opener.
  if (address.empty() || address.front() == '-') return false;
  const std::string program = FindOnPath("xdg-open");
  if (program.empty()) return false;
  // Built before the fork, since allocating in the child of a threaded process could block on a
  // lock held by another thread. execve takes non-const pointers but does not change the strings.
  std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()), nullptr};
  // Forks twice so the opener is adopted by init and never left as a zombie here; only
  // exec and _exit run between fork and exec.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      execve(program.c_str(), argv.data(), environ);
      // _exit skips exit handlers and does not flush stdio buffers copied from the parent, which
      // would write their contents twice.
      _exit(127);
    }
    // The child's exit code carries the result of the second fork back to the parent.
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // A signal can interrupt the wait, which is then repeated. It is short, as the child exits right
  // after its fork.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace game
