// Shared pieces of the platform tests: an engine of their own, a host that records what it
// is asked and answers as scripted, and the controls of the native stand-in library.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/native/qusdk_stub.h"
#include "engine/core/Engine.h"
#include "game/platform/AndroidHost.h"
#include "game/platform/QuGame.h"
#include "game/platform/QusdkLibrary.h"

namespace platform_test {

// Records every call; answers from a table of results by method name.
class ScriptedHost final : public game::AndroidHost {
 public:
  struct CallRecord {
    std::string method;
    std::vector<game::HostValue> args;
  };

  game::HostValue Call(const std::string& method, const std::vector<game::HostValue>& args) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({method, args});
    const auto it = results.find(method);
    return it == results.end() ? game::HostValue{} : it->second;
  }

  std::vector<CallRecord> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int Count(const std::string& method) const {
    int n = 0;
    for (const auto& c : Calls()) n += c.method == method ? 1 : 0;
    return n;
  }
  // The proxy handed over by the latest call of that method.
  template <typename Adapter>
  std::shared_ptr<Adapter> Last(const std::string& method) const {
    const auto calls = Calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->method != method || it->args.empty()) continue;
      if (const auto* p = std::get_if<std::shared_ptr<Adapter>>(&it->args[0])) return *p;
    }
    return nullptr;
  }
  std::vector<std::string> Texts(const std::string& method) const {
    std::vector<std::string> out;
    for (const auto& c : Calls()) {
      if (c.method == method && !c.args.empty()) {
        if (const auto* s = std::get_if<std::string>(&c.args[0])) out.push_back(*s);
      }
    }
    return out;
  }

  std::map<std::string, game::HostValue> results;

 private:
  mutable std::mutex mutex_;
  std::vector<CallRecord> calls_;
};

// Runs fn on a thread of its own and waits for it, as a host answering from its thread.
inline void FromOtherThread(const std::function<void()>& fn) { std::thread(fn).join(); }

// Steps frames (with a short real pause each, so other threads get their turn) until done
// says so or the frame budget runs out.
inline bool StepUntil(engine::Engine& e, const std::function<bool()>& done, int frames = 600) {
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    e.StepFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return done();
}

// The stand-in library's controls, reached through the binding's own handle.
struct Stub {
  template <typename Fn>
  static Fn Get(const char* name) {
    return reinterpret_cast<Fn>(game::QusdkLibrary::Symbol(name));
  }
  static void Reset() { Get<void (*)()>("qusdkstub_reset")(); }
  static void SetProperty(const char* k, const char* v) {
    Get<void (*)(const char*, const char*)>("qusdkstub_setProperty")(k, v);
  }
  static void SetAdScript(const char* s) { Get<void (*)(const char*)>("qusdkstub_setAdScript")(s); }
  static void Hold() { Get<void (*)(int)>("qusdkstub_holdAnswers")(1); }
  static void Release(bool reversed) { Get<void (*)(int)>("qusdkstub_releaseAnswers")(reversed ? 1 : 0); }
  static void SetAppState(bool foreground) { Get<void (*)(int)>("qusdkstub_setAppState")(foreground ? 1 : 0); }
  static std::vector<std::string> Journal() {
    const int n = Get<int (*)()>("qusdkstub_journalSize")();
    std::vector<std::string> out;
    char line[8192];
    for (int i = 0; i < n; ++i) {
      Get<void (*)(int, char*, int)>("qusdkstub_journalLine")(i, line, sizeof line);
      out.emplace_back(line);
    }
    return out;
  }
  static std::vector<std::string> JournalOf(const std::string& entry) {
    std::vector<std::string> out;
    for (const std::string& line : Journal()) {
      if (line == entry || line.rfind(entry + "|", 0) == 0) out.push_back(line);
    }
    return out;
  }
};

// A fresh engine per test, and the facade without a bridge.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::QuGame::ResetForTests();
    if (game::QusdkLibrary::Loaded()) Stub::Reset();
  }
  void TearDown() override { game::QuGame::ResetForTests(); }

  engine::Engine engine_;
};

}  // namespace platform_test
