// The host application on the desktop. A rewarded video shows a placeholder for the
// configured time and then reports "success" from the host's own thread; plans, channel
// and login answers come from the configuration; toasts go to the screen; pages open in
// the desktop's browser. Answers to the game run on that thread, as a real host's would.
// A browser build without threads starts them from the page's timers instead, through the
// main loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/MainLoop.h"
#include "engine/core/LifeToken.h"
#include "game/platform/AndroidHost.h"
#include "game/platform/PlatformConfig.h"

namespace game {

class DesktopHost final : public AndroidHost {
 public:
  // Called on the main thread. Empty hooks: toasts go to the tips of the panel manager,
  // the video placeholder is the panel manager's video cover.
  struct Screen {
    std::function<void(const std::string&)> showToast;
    std::function<void(double seconds)> showVideo;
    std::function<void()> hideVideo;
  };
  // Opens an address; false when it could not.
  using PageOpener = std::function<bool(const std::string& address)>;

  explicit DesktopHost(PlatformConfig config);
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  HostValue Call(const std::string& method, const std::vector<HostValue>& args) override;

  void SetScreen(Screen screen) { screen_ = std::move(screen); }
  void SetPageOpener(PageOpener opener) { opener_ = std::move(opener); }
  // A host given no opener uses the seams' pageOpener.

  // xdg-open with the address as its one argument; no shell is involved.
  static bool OpenWithDesktop(const std::string& address);

 private:
  struct Job {
    std::chrono::steady_clock::time_point due;
    std::function<void()> run;
  };
  void Later(double seconds, std::function<void()> run);
  void Worker();
  void Answer(const HostLoginAnswer& answer, const std::vector<HostValue>& args);
  void OpenPage(const char* what, const std::string& address);
  bool Open(const std::string& address) const;
  void Toast(const std::string& text);
  void ShowVideo(double seconds);
  // Runs on the main thread, perhaps after the host is gone: no member is touched.
  static void HideVideo(const std::function<void()>& hook);

  const PlatformConfig config_;
  Screen screen_;
  PageOpener opener_;
  engine::MainLoop* mainLoop_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job> jobs_;
  bool stop_ = false;
  std::thread worker_;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // Timers still due when the host goes find it expired and run nothing.
  engine::LifeToken life_;
#endif
};

}  // namespace game
