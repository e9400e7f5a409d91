// Drives the real game window through the X server, as a player would: starts the plain
// game (no flags; the data and configuration folders come from XDG variables), finds its
// window, moves the pointer and clicks with xdotool, and reads what the game stored.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

// What a command printed, and whether it ran at all. Every command is bounded: an X tool
// that waits on a server event that never comes must fail the test, not hang it.
inline std::optional<std::string> Capture(const std::string& cmd) {
  FILE* p = popen(("timeout 10 " + cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  const int status = pclose(p);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// Whether the X server takes a connection within a few seconds. A virtual server resets
// when its last client leaves and refuses connections for a moment while it does.
inline bool XServerAnswers() {
  for (int i = 0; i < 50; ++i) {
    if (Capture("xdotool getdisplaygeometry")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A virtual X server of the test's own, so tests that move the pointer never share it with
// another test's window. DISPLAY points at it for this process and the games it starts.
class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    char arg0[] = "Xvfb", arg1[] = "-displayfd", arg2[] = "3", arg3[] = "-screen", arg4[] = "0",
         arg5[] = "1280x1024x24", arg6[] = "-nolisten", arg7[] = "tcp", arg8[] = "-noreset";
    char* argv[] = {arg0, arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8, nullptr};
    const bool started = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (!started) {
      pid_ = -1;
      ::close(fds[0]);
      return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    previous_ = std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = true;
  }
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    if (!ok_) return;
    if (previous_) ::setenv("DISPLAY", previous_->c_str(), 1);
    else ::unsetenv("DISPLAY");
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool ok() const { return ok_; }
  // Ends the server now, as a crashed or closed X session does (DISPLAY stays as it was).
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (!ok_) return;
    if (previous_) ::setenv("DISPLAY", previous_->c_str(), 1);
    else ::unsetenv("DISPLAY");
    ok_ = false;
  }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
  std::optional<std::string> previous_;
};

// Why a windowed test cannot run here, or nothing when an X server and xdotool are there.
inline std::optional<std::string> NoXServer() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "no X server (DISPLAY is not set)";
  if (!Capture("xdotool version")) return "xdotool is not installed";
  if (!XServerAnswers()) return std::string("the X server on ") + display + " does not answer";
  return std::nullopt;
}

// Keeps one connection to the X server open (an idle xdotool), so the server does not reset
// between the game runs of a test and refuse the next one's window.
class XDisplayHold {
 public:
  XDisplayHold() {
    for (int attempt = 0; attempt < 20 && pid_ <= 0; ++attempt) {
      XServerAnswers();
      char arg0[] = "xdotool", arg1[] = "sleep", arg2[] = "86400";
      char* argv[] = {arg0, arg1, arg2, nullptr};
      if (posix_spawnp(&pid_, "xdotool", nullptr, nullptr, argv, environ) != 0) return;
      // Started during a reset it leaves at once: try again.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    }
  }
  ~XDisplayHold() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  XDisplayHold(const XDisplayHold&) = delete;
  XDisplayHold& operator=(const XDisplayHold&) = delete;

 private:
  pid_t pid_ = -1;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class GameWindow {
 public:
  // The game's folders: data under XDG_DATA_HOME/skyperch, configuration under
  // XDG_CONFIG_HOME/skyperch/config.json.
  GameWindow(std::filesystem::path dataHome, std::filesystem::path configHome)
      : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)) {
    XServerAnswers();
  }
  ~GameWindow() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  std::filesystem::path dataDir() const { return dataHome_ / "skyperch"; }
  std::string log() const { return ReadText(dataDir() / "skyperch.log"); }

  // Points every server address of the configuration at base.
  void WriteConfig(const std::string& base) {
    std::filesystem::create_directories(configHome_ / "skyperch");
    std::ofstream(configHome_ / "skyperch" / "config.json")
        << R"({"fileServerBase":")" << base << R"(","gatewayBase":")" << base << R"(","accountBase":")" << base
        << R"(","bonusBase":")" << base << R"("})";
  }

  // Starts the game with these arguments (none for a player's start).
  void Launch(const std::vector<std::string>& args = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("XDG_DATA_HOME=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0) env.push_back(v);
    }
    env.push_back("XDG_DATA_HOME=" + dataHome_.string());
    env.push_back("XDG_CONFIG_HOME=" + configHome_.string());
    // The GL drivers keep caches for the life of the process; the leak checker is not for them.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<std::string> argv{SKYPERCH_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    const std::string out = (dataHome_.parent_path() / "game.out").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    ASSERT_EQ(posix_spawn(&pid_, SKYPERCH_BIN, &fa, nullptr, a.data(), e.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
  }

  // False (with the reason in failure_) once the game has ended; its exit is kept.
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      status_ = status;
      return false;
    }
    return true;
  }

  // Waits for the game's window to show; false if it does not or the game ended.
  bool WaitForWindow(double seconds = 20) {
    return Poll(seconds, [&] {
      const auto out = Capture("xdotool search --onlyvisible --pid " + std::to_string(pid_));
      if (!out || out->empty()) return false;
      window_ = std::stol(*out);
      return true;
    });
  }

  // The X id of the window WaitForWindow found.
  long window() const { return window_; }

  std::optional<Rect> Geometry() const {
    const auto out = Capture("xdotool getwindowgeometry --shell " + std::to_string(window_));
    if (!out) return std::nullopt;
    Rect r;
    std::istringstream in(*out);
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int v = std::atoi(line.c_str() + eq + 1);
      if (key == "X") r.x = v;
      if (key == "Y") r.y = v;
      if (key == "WIDTH") r.width = v;
      if (key == "HEIGHT") r.height = v;
    }
    return r;
  }

  void Move(int x, int y) const {
    Capture("xdotool windowmove --sync " + std::to_string(window_) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void Resize(int width, int height) const {
    Capture("xdotool windowsize --sync " + std::to_string(window_) + " " + std::to_string(width) + " " +
            std::to_string(height));
  }

  // A press and release of the left button at a point of the start-up canvas, given in its
  // reference units (1080 x 2248, from the centre, y up), scaled by the window's height as
  // the canvas is. Other tests' windows share the display: the game's window is raised and
  // the click made only once the pointer is over it. False if it never was.
  bool ClickCanvas(float cx, float cy) const {
    const auto g = Geometry();
    if (!g) return false;
    const float scale = static_cast<float>(g->height) / 2248.0f;
    const int x = g->x + g->width / 2 + static_cast<int>(cx * scale);
    const int y = g->y + g->height / 2 - static_cast<int>(cy * scale);
    const std::string id = std::to_string(window_);
    for (int attempt = 0; attempt < 20; ++attempt) {
      Capture("xdotool windowraise " + id);
      // No --sync: it waits for a motion event, and there is none when the pointer is there.
      Capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto at = Capture("xdotool getmouselocation --shell");
      if (at && at->find("WINDOW=" + id + "\n") != std::string::npos) return Capture("xdotool click 1").has_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The pointer over a canvas point of the game's window (raised first); false if it never was.
  bool PointAt(float cx, float cy) const {
    const auto g = Geometry();
    if (!g) return false;
    const float scale = static_cast<float>(g->height) / 2248.0f;
    const int x = g->x + g->width / 2 + static_cast<int>(cx * scale);
    const int y = g->y + g->height / 2 - static_cast<int>(cy * scale);
    const std::string id = std::to_string(window_);
    for (int attempt = 0; attempt < 20; ++attempt) {
      Capture("xdotool windowraise " + id);
      Capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto at = Capture("xdotool getmouselocation --shell");
      if (at && at->find("WINDOW=" + id + "\n") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // A key pressed with the pointer over the window (the keyboard follows the pointer
  // without a window manager).
  bool PressKey(const std::string& key) const { return PointAt(0, 0) && Capture("xdotool key " + key).has_value(); }
  // A drag with a mouse button held, from one canvas point to another, in a few steps.
  bool Drag(int button, float x0, float y0, float x1, float y1) const {
    const auto g = Geometry();
    if (!g || !PointAt(x0, y0)) return false;
    const float scale = static_cast<float>(g->height) / 2248.0f;
    const std::string b = std::to_string(button);
    if (!Capture("xdotool mousedown " + b)) return false;
    for (int i = 1; i <= 5; ++i) {
      const float f = static_cast<float>(i) / 5;
      const int x = g->x + g->width / 2 + static_cast<int>((x0 + (x1 - x0) * f) * scale);
      const int y = g->y + g->height / 2 - static_cast<int>((y0 + (y1 - y0) * f) * scale);
      Capture("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    return Capture("xdotool mouseup " + b).has_value();
  }
  // How often a fragment appears in the game's log.
  int LogCount(const std::string& fragment) const {
    const std::string l = log();
    int n = 0;
    for (std::size_t at = l.find(fragment); at != std::string::npos; at = l.find(fragment, at + fragment.size())) ++n;
    return n;
  }

  // Clicks at a canvas point until the game's log shows that the press was taken (a player
  // presses again when nothing happens); false when it never was.
  bool PressUntilLogged(float cx, float cy, const std::string& fragment, int presses = 3) {
    for (int i = 0; i < presses; ++i) {
      if (!ClickCanvas(cx, cy)) continue;
      if (Poll(3, [&] { return log().find(fragment) != std::string::npos; })) return true;
    }
    return false;
  }

  // A stored integer of the running game, read beside it (the store is a WAL database).
  std::optional<int> Stored(const std::string& key) const {
    sqlite3* db = nullptr;
    std::optional<int> v;
    const std::string file = (dataDir() / "prefs.sqlite").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "select num from kv where key = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int(st, 0);
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
  }

  // A stored text of the game, read as Stored reads integers.
  std::optional<std::string> StoredText(const std::string& key) const {
    sqlite3* db = nullptr;
    std::optional<std::string> v;
    const std::string file = (dataDir() / "prefs.sqlite").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "select txt from kv where key = ? and is_text = 1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
  }

  // Waits for a game that ends by itself; its exit code, -1 for a crash or if it went on.
  int WaitForExit(double seconds) {
    Poll(seconds, [] { return false; });
    if (pid_ > 0) return -1;
    return ExitCode();
  }

  // Asks the game to quit as closing the window does and returns its exit code (-1 for a
  // crash or a signal).
  int Quit(double seconds = 20) {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    Poll(seconds, [] { return false; });
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      pid_ = -1;
      return -1;
    }
    return ExitCode();
  }
  // The exit code of a game that has ended, -1 if it was killed by a signal.
  int ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

  // Polls until pred holds; false when the time runs out or the game ends first.
  template <typename Pred>
  bool Poll(double seconds, Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (!Running()) return false;
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  XDisplayHold hold_;
  std::filesystem::path dataHome_, configHome_;
  pid_t pid_ = -1;
  int status_ = 0;
  long window_ = 0;
};

}  // namespace testing_support
