// Desktop stand-in of the native library "qusdk". Properties come from a small built-in set,
// the file named by QUSDK_PROPERTIES ("key=value" lines) and qusdkstub_setProperty.
// Every callback into the app is queued; a worker thread of the library then asks the app
// for main-thread dispatch, and Qusdk_dispatchAppMainThread runs the queued callbacks on
// the caller's thread, as the real library does.
#include "qusdk/qusdk.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qusdk_stub.h"

namespace {

using StrMap = std::map<std::string, std::string>;
using Task = std::function<void()>;

// Null becomes an empty string, because building a std::string from a null pointer is undefined.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// Copies text into a caller-owned buffer of size bytes, always zero-terminated.
void Fill(char* out, int size, const std::string& text) {
  if (!out || size <= 0) return;
  // One byte is kept for the terminator, so "desktop" into a buffer of 4 becomes "des". The cut
  // counts bytes and can split a multi-byte UTF-8 character.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The answer Qusdk_Account_login hands out. A reset brings these defaults back after
// qusdkstub_setLoginAnswer has replaced them.
struct Login {
  int result = 0;
  std::string reason;
  std::string token = "stub-token";
  std::string openId = "stub-open-id";
};

class Library {
 public:
  Library() { ResetLocked(); }

  // stop_ changes under the lock so the worker cannot miss it between testing its condition and
  // going to sleep. The join comes after the unlock, since the worker needs the mutex to leave its
  // wait. Callbacks still queued are dropped without running.
  ~Library() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  // A listener the game hands over, kept under the lock the worker reads it under.
  void SetListener(QusdkVoidCallback Library::*slot, QusdkVoidCallback callback) {
    std::lock_guard lock(mutex_);
    this->*slot = callback;
  }

  std::mutex mutex_;
  std::vector<std::string> journal_;
  StrMap properties_;
  // Event names that each advertisement open plays in this order; ScriptOpen gives them their
  // meaning.
  std::vector<std::string> adScript_;
  Login login_;
  bool foreground_ = true;
  // While set, Queue puts new callbacks in held_, where neither the worker nor Dispatch sees them
  // until Release.
  bool hold_ = false;
  std::vector<Task> held_;
  QusdkVoidCallback requestMainThread_ = nullptr;
  QusdkVoidCallback onForeground_ = nullptr;
  QusdkVoidCallback onBackground_ = nullptr;
  // The two music slots serve once: qusdkstub_setAppState empties a slot when it queues its
  // callback.
  QusdkVoidCallback pauseMusic_ = nullptr;
  QusdkVoidCallback resumeMusic_ = nullptr;
  bool agreed_ = false;

  // The caller holds mutex_, except in the constructor, where no other thread can reach the object
  // yet. Queued and held callbacks are dropped unrun, and values from qusdkstub_setProperty are
  // lost. Registered listeners, agreed_ and a running worker stay as they are, so the app need not
  // register again.
  void ResetLocked() {
    journal_.clear();
    properties_ = {{"model", "desktop"}, {"osVersion", "Linux"}, {"appName", "Skyperch"},
                   {"debug", "0"}};
    // The file is read again at each reset, and its entries override the built-in ones of the same
    // name.
    if (const char* file = std::getenv("QUSDK_PROPERTIES")) {
      std::ifstream in(file);
      std::string line;
      while (std::getline(in, line)) {
        // The first '=' splits the line, so "a=b=c" sets a to "b=c". A line without '=' or with an
        // empty key is skipped, and a repeated key keeps its last value.
        const auto eq = line.find('=');
        if (eq != std::string::npos && eq > 0) properties_[line.substr(0, eq)] = line.substr(eq + 1);
      }
    }
    adScript_ = {"shown", "reward", "closed"};
    foreground_ = true;
    login_ = Login{};
    hold_ = false;
    held_.clear();
    pending_.clear();
  }

  // The journal keeps the latest calls only, so a long session does not grow it forever.
  void Record(std::string line) {
    std::lock_guard lock(mutex_);
    RecordLocked(std::move(line));
  }
  void RecordLocked(std::string line) {
    constexpr std::size_t kKeep = 4096;
    // At 4096 lines the oldest 2048 go at once, so the vector is not shifted on each later call;
    // the new line then makes 2049. Lines move to lower indexes here, so an index noted earlier
    // may name another line.
    if (journal_.size() >= kKeep) journal_.erase(journal_.begin(), journal_.begin() + kKeep / 2);
    journal_.push_back(std::move(line));
  }

  // Queues a callback for the app's main thread and wakes the worker that asks for it.
  void Queue(Task task) {
    {
      std::lock_guard lock(mutex_);
      // A held callback neither starts the worker nor counts as a request, so the app is not asked
      // to dispatch for it.
      if (hold_) {
        held_.push_back(std::move(task));
        return;
      }
      pending_.push_back(std::move(task));
      StartWorkerLocked();
      ++requests_;
    }
    // Notifying after the unlock spares the woken worker from blocking on the mutex at once.
    wake_.notify_all();
  }

  // Ends the hold and puts the held callbacks behind those already pending. With reversed, answers
  // held as A, B, C arrive as C, B, A, which lets a caller be tried with answers out of order. The
  // app is asked to dispatch even if nothing was held.
  void Release(bool reversed) {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
      if (reversed) std::reverse(held_.begin(), held_.end());
      for (Task& t : held_) pending_.push_back(std::move(t));
      held_.clear();
      StartWorkerLocked();
      ++requests_;
    }
    wake_.notify_all();
  }

  // Takes the whole queue in one swap and runs it unlocked, because a callback may call back into
  // the library and would otherwise block on mutex_. What such a callback queues lands in pending_
  // and waits for the next dispatch.
  void Dispatch() {
    std::vector<Task> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    for (Task& t : batch) t();
  }

  // Counts only callbacks ready for dispatch; held ones are not included.
  int PendingCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(pending_.size());
  }

 private:
  // The thread starts with the first callback that needs it. The caller holds mutex_, so two
  // queueing threads cannot both start one.
  void StartWorkerLocked() {
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }

  // The worker only asks; the app decides when its main thread dispatches.
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || requests_ > 0; });
      if (stop_) return;
      // Requests that gathered since the last round merge into one: three callbacks queued before
      // the worker wakes cause a single ask, and one dispatch takes them all.
      requests_ = 0;
      const QusdkVoidCallback ask = requestMainThread_;
      // Without a registered callback the request is spent, but the tasks stay in pending_ until
      // something dispatches.
      if (!ask) continue;
      // The app's callback runs on this worker thread and without the lock, so it may call library
      // functions, even the dispatch itself, without blocking on mutex_.
      lock.unlock();
      ask();
      lock.lock();
    }
  }

  std::vector<Task> pending_;
  std::condition_variable wake_;
  std::thread worker_;
  int requests_ = 0;
  bool stop_ = false;
};

// Built on first use, which C++ makes thread-safe for a local static, and destroyed at program
// exit, where the destructor joins the worker.
Library& Lib() {
  static Library library;
  return library;
}

// The handle is an untyped pointer and nothing checks it: it must be null or point to a StrMap.
StrMap* AsMap(QusdkMap map) { return static_cast<StrMap*>(map); }

// Joins the parts with '|'. Callers put a non-empty function name first, so later empty parts keep
// their place: {"showToast", ""} gives "showToast|". A '|' inside an argument is not escaped.
std::string Journal(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& p : parts) {
    if (!line.empty()) line += '|';
    line += p;
  }
  return line;
}

// A property as set, read under the lock; nothing when it is not set.
std::optional<std::string> Property(const char* key) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  const auto it = lib.properties_.find(Text(key));
  if (it == lib.properties_.end()) return std::nullopt;
  // A copy is returned, because another thread may change or erase the entry once the lock is
  // gone.
  return it->second;
}

// A property that is a whole number and nothing else.
std::optional<long long> WholeProperty(const char* key) {
  const std::optional<std::string> v = Property(key);
  // The empty value needs its own test: strtoll reads nothing from it and leaves end on the
  // terminator, so it would pass as 0. "12x" fails the end test below.
  if (!v || v->empty()) return std::nullopt;
  char* end = nullptr;
  const long long n = std::strtoll(v->c_str(), &end, 10);
  if (!end || *end != '\0') return std::nullopt;
  return n;
}

// One advertisement open: every scripted event shares one info map, released after the
// request's last event has been delivered.
void ScriptOpen(int id, const std::string& position, QusdkAdEventCallback shown,
                QusdkAdFailCallback failed, QusdkAdEventCallback closed,
                QusdkAdEventCallback clicked, QusdkAdEventCallback reward) {
  Library& lib = Lib();
  std::vector<std::string> script;
  {
    std::lock_guard lock(lib.mutex_);
    // The script is copied, so changing it later does not affect an advertisement already opened.
    script = lib.adScript_;
  }
  auto info = std::make_shared<StrMap>();
  (*info)["adType"] = position == "game_video" ? "2" : "1";
  (*info)["position"] = position;
  // An empty script queues nothing, and the request then gets no callback at all.
  for (std::size_t i = 0; i < script.size(); ++i) {
    const std::string event = script[i];
    const bool last = i + 1 == script.size();
    lib.Queue([=]() mutable {
      // The mark stays in the shared map for events delivered afterwards. With the default script,
      // "closed" sees watchFinish too, but in "shown,closed,reward" it does not.
      if (event == "reward") (*info)["watchFinish"] = "1";
      // A failure does not end the script; events listed after it are still delivered. A name
      // unknown to the choice below calls nothing.
      if (event == "failed") {
        if (failed) failed(id, -1, "no advertisement");
      } else {
        const QusdkAdEventCallback cb = event == "shown"     ? shown
                                        : event == "clicked" ? clicked
                                        : event == "reward"  ? reward
                                        : event == "closed"  ? closed
                                                             : nullptr;
        // The map belongs to the library, so the callback must not release it or keep the pointer.
        if (cb) cb(id, info.get());
      }
      // This drops only the task's own share. If the tasks run in reverse, this one comes first
      // and the others still keep the map alive.
      if (last) info.reset();
    });
  }
}

}  // namespace

extern "C" {

void Qusdk_init(void) { Lib().Record("init"); }

void Qusdk_onRequestAppMainThread(QusdkVoidCallback callback) {
  Library& lib = Lib();
  // The lock is already held for the assignment, hence RecordLocked; Record would lock the same
  // mutex again.
  std::lock_guard lock(lib.mutex_);
  lib.requestMainThread_ = callback;
  lib.RecordLocked("onRequestAppMainThread");
}

void Qusdk_dispatchAppMainThread(void) { Lib().Dispatch(); }

void Qusdk_addResPath(const char* path) { Lib().Record(Journal({"addResPath", Text(path)})); }

void Qusdk_printLog(int priority, const char* tag, const char* text) {
  Lib().Record(Journal({"printLog", std::to_string(priority), Text(tag), Text(text)}));
  // Setting QUSDK_QUIET, even to an empty value, silences the console only; the journal has the
  // line either way.
  if (!std::getenv("QUSDK_QUIET")) {
    std::fprintf(stderr, "qusdk %d %s: %s\n", priority, tag ? tag : "", text ? text : "");
  }
}

void Qusdk_reportException(int category, const char* type, const char* msg, const char* traceback,
                           int quitProgram) {
  Lib().Record(Journal({"reportException", std::to_string(category), Text(type), Text(msg),
                        Text(traceback), std::to_string(quitProgram)}));
}

int Qusdk_hasProperty(const char* key) { return Property(key) ? 1 : 0; }

// An unset property and an empty one both give an empty string; Qusdk_hasProperty tells them
// apart.
void Qusdk_getProperty(const char* key, char* out, int size) { Fill(out, size, Property(key).value_or("")); }

// The default also stands in for a property that is set but is not a whole number: "model" with
// its built-in "desktop" returns defaultValue.
int Qusdk_getPropertyInt(const char* key, int defaultValue) {
  const std::optional<long long> n = WholeProperty(key);
  return n ? static_cast<int>(*n) : defaultValue;
}

int64_t Qusdk_getPropertyLong(const char* key, int64_t defaultValue) {
  const std::optional<long long> n = WholeProperty(key);
  return n ? static_cast<int64_t>(*n) : defaultValue;
}

// The default counts only when the property is unset. A value other than "1" or "true" gives 0
// even if defaultValue is 1, and a default such as 5 comes back as 1.
int Qusdk_getPropertyBool(const char* key, int defaultValue) {
  const std::optional<std::string> v = Property(key);
  if (!v) return defaultValue ? 1 : 0;
  return *v == "1" || *v == "true" ? 1 : 0;
}

void Qusdk_getSafeInsets(float* left, float* top, float* right, float* bottom) {
  // The caller may pass null for a side it does not need.
  for (float* f : {left, top, right, bottom}) {
    if (f) *f = 0.0f;
  }
}

void Qusdk_setOnBecameForegroundListener(QusdkVoidCallback callback) { Lib().SetListener(&Library::onForeground_, callback); }

void Qusdk_setOnBecameBackgroundListener(QusdkVoidCallback callback) { Lib().SetListener(&Library::onBackground_, callback); }

int Qusdk_isAppInForeground(void) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  return lib.foreground_ ? 1 : 0;
}

int Qusdk_isAppInBackground(void) { return Qusdk_isAppInForeground() ? 0 : 1; }

int Qusdk_checkAppInstalled(const char* packageName) {
  Lib().Record(Journal({"checkAppInstalled", Text(packageName)}));
  return 0;
}

void Qusdk_showToast(const char* text) {
  Lib().Record(Journal({"showToast", Text(text)}));
  if (!std::getenv("QUSDK_QUIET")) std::fprintf(stderr, "qusdk toast: %s\n", text ? text : "");
}

int Qusdk_isMoreGame(void) { return 0; }
int Qusdk_showMoreGame(void) { Lib().Record("showMoreGame"); return 0; }
int Qusdk_isExitApp(void) { return 1; }

void Qusdk_showExitApp(QusdkBoolCallback callback) {
  Lib().Record("showExitApp");
  // The answer is queued, not given inside this call, so it reaches the app on the thread that
  // dispatches. The other answering functions keep the same rule.
  if (callback) Lib().Queue([callback] { callback(0); });
}

void Qusdk_doGetAntiAddictionInfo(QusdkAntiAddictionCallback callback) {
  Lib().Record("doGetAntiAddictionInfo");
  if (callback) Lib().Queue([callback] { callback(0, "", 18); });
}

int Qusdk_isBadWord(const char* text) {
  Lib().Record(Journal({"isBadWord", Text(text)}));
  return 0;
}

// Good for one pause only: the app has to register again after the callback has been queued. The
// resume callback below works the same way.
void Qusdk_onPauseMusic(QusdkVoidCallback callback) { Lib().SetListener(&Library::pauseMusic_, callback); }

void Qusdk_onResumeMusic(QusdkVoidCallback callback) { Lib().SetListener(&Library::resumeMusic_, callback); }

int Qusdk_hasVibrator(void) { return 0; }

void Qusdk_vibrate(int milliseconds, int amplitude) {
  Lib().Record(Journal({"vibrate", std::to_string(milliseconds), std::to_string(amplitude)}));
}

void Qusdk_cancelVibrate(void) { Lib().Record("cancelVibrate"); }

void Qusdk_copyToClipboard(const char* text) { Lib().Record(Journal({"copyToClipboard", Text(text)})); }

void Qusdk_openUserAgreement(void) { Lib().Record("openUserAgreement"); }
void Qusdk_openPrivacyPolicy(void) { Lib().Record("openPrivacyPolicy"); }
int Qusdk_isAppMustUserAgreement(void) { return 0; }
int Qusdk_isShowUserAgreementBtn(void) { return 1; }

int Qusdk_isAgreeUserAgreement(void) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  return lib.agreed_ ? 1 : 0;
}

void Qusdk_setUserAgreement(int agreed) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  lib.agreed_ = agreed != 0;
}

void Qusdk_checkAuditing(QusdkIntCallback callback) {
  Lib().Record("checkAuditing");
  if (callback) Lib().Queue([callback] { callback(0); });
}

int Qusdk_checkJumpMarket(int jumpType) { return jumpType == 0 ? 1 : 0; }

void Qusdk_jumpMarket(int jumpType, const char* path, QusdkIntCallback callback) {
  Lib().Record(Journal({"jumpMarket", std::to_string(jumpType), Text(path)}));
  if (callback) Lib().Queue([callback] { callback(0); });
}

int Qusdk_isComment(void) { return 0; }

void Qusdk_openComment(QusdkIntCallback callback) {
  Lib().Record("openComment");
  if (callback) Lib().Queue([callback] { callback(0); });
}

// Answers with the parameters it was given, "key=value" joined by "&", so a caller can
// see what crossed the border. The map is copied now: the caller may release it.
void Qusdk_requestApi(int requestId, const char* apiPath, QusdkMap params, int timeout,
                      QusdkRequestApiCallback callback) {
  std::string body;
  if (const StrMap* m = AsMap(params)) {
    // The map iterates in key order, so the body does not depend on the order of insertion: b=2
    // set before a=1 still gives "a=1&b=2". Keys and values are not escaped.
    for (const auto& [k, v] : *m) {
      if (!body.empty()) body += '&';
      body += k + "=" + v;
    }
  }
  Lib().Record(Journal({"requestApi", std::to_string(requestId), Text(apiPath), body,
                        std::to_string(timeout)}));
  // The task owns a copy of the body, and the pointer handed over is valid only during the
  // callback.
  if (callback) Lib().Queue([=] { callback(requestId, 0, "", body.c_str()); });
}

// The caller owns the new map and gives it back through qusdk_cmap_cleanup.
QusdkMap qusdk_cmap_init_str_str(void) { return new StrMap(); }

int qusdk_cmap_getSize(QusdkMap map) {
  return map ? static_cast<int>(AsMap(map)->size()) : 0;
}

int qusdk_cmap_containsKey(QusdkMap map, const char* key) {
  return map && AsMap(map)->count(Text(key)) ? 1 : 0;
}

// A missing key and a null map both leave an empty string in the buffer; qusdk_cmap_containsKey
// distinguishes a missing key from an empty value.
void qusdk_cmap_getValue(QusdkMap map, const char* key, char* out, int size) {
  if (!map) return Fill(out, size, "");
  const auto it = AsMap(map)->find(Text(key));
  Fill(out, size, it == AsMap(map)->end() ? std::string() : it->second);
}

// A null value is stored as an empty string and does not remove the key; an existing value is
// overwritten.
void qusdk_cmap_setValue_str_str(QusdkMap map, const char* key, const char* value) {
  if (map) (*AsMap(map))[Text(key)] = Text(value);
}

// Entry i goes to byte i * width of each buffer, zero-padded (and cut) within its width.
void qusdk_cmap_getAllKeyValue(QusdkMap map, char* keys, char* values, int keyWidth, int valueWidth) {
  // Each buffer must hold qusdk_cmap_getSize entries of its width, since no total length is passed
  // to check against. With a keyWidth of 16, the third key starts at byte 32.
  if (!map || !keys || !values || keyWidth <= 0 || valueWidth <= 0) return;
  std::size_t i = 0;
  for (const auto& [k, v] : *AsMap(map)) {
    char* kslot = keys + i * static_cast<std::size_t>(keyWidth);
    char* vslot = values + i * static_cast<std::size_t>(valueWidth);
    std::memset(kslot, 0, static_cast<std::size_t>(keyWidth));
    std::memset(vslot, 0, static_cast<std::size_t>(valueWidth));
    // A text that fills its slot has no terminator: with width 4, "ab" is followed by two zeros
    // but "abcd" by none. The reader must stop at the width.
    std::memcpy(kslot, k.data(), std::min(k.size(), static_cast<std::size_t>(keyWidth)));
    std::memcpy(vslot, v.data(), std::min(v.size(), static_cast<std::size_t>(valueWidth)));
    ++i;
  }
}

// Meant for handles from qusdk_cmap_init_str_str; null does nothing. The info map passed to an
// advertisement callback must not come here, as a shared pointer owns it.
void qusdk_cmap_cleanup(QusdkMap map) { delete AsMap(map); }

// Always ready, whatever the script holds; a scripted "failed" shows up only after the open.
int Qusdk_Ads_isAdReady(const char* position, int, int) {
  Lib().Record(Journal({"Ads_isAdReady", Text(position)}));
  return 1;
}

int Qusdk_Ads_getLoadedAdNum(const char*, int, int) { return 1; }

void Qusdk_Ads_openAd(int requestId, const char* position, int width, int height, int openTimeout,
                      QusdkAdEventCallback shown, QusdkAdFailCallback failed,
                      QusdkAdEventCallback closed, QusdkAdEventCallback clicked,
                      QusdkAdEventCallback reward) {
  Lib().Record(Journal({"Ads_openAd", std::to_string(requestId), Text(position), std::to_string(width),
                        std::to_string(height), std::to_string(openTimeout)}));
  // The size and the timeout are journaled but have no effect on the script; its events wait for a
  // dispatch however long that takes.
  ScriptOpen(requestId, Text(position), shown, failed, closed, clicked, reward);
}

void Qusdk_Ads_openExpressAd(int requestId, const char* position, int width, int height,
                             int percentWidth, int percentHeight, int percentLeft, int percentTop,
                             int openTimeout, QusdkAdEventCallback shown, QusdkAdFailCallback failed,
                             QusdkAdEventCallback closed, QusdkAdEventCallback clicked,
                             QusdkAdEventCallback reward) {
  Lib().Record(Journal({"Ads_openExpressAd", std::to_string(requestId), Text(position),
                        std::to_string(width), std::to_string(height), std::to_string(percentWidth),
                        std::to_string(percentHeight), std::to_string(percentLeft),
                        std::to_string(percentTop), std::to_string(openTimeout)}));
  ScriptOpen(requestId, Text(position), shown, failed, closed, clicked, reward);
}

void Qusdk_Ads_closeAd(const char* position) { Lib().Record(Journal({"Ads_closeAd", Text(position)})); }

void Qusdk_Ads_setAutoLoadAd(const char* position, int width, int height, int retainCount) {
  Lib().Record(Journal({"Ads_setAutoLoadAd", Text(position), std::to_string(width),
                        std::to_string(height), std::to_string(retainCount)}));
}

void Qusdk_Ads_loadAd(int requestId, const char* position, int width, int height, int loadCount,
                      int loadTimeout, QusdkAdLoadCallback callback) {
  Lib().Record(Journal({"Ads_loadAd", std::to_string(requestId), Text(position), std::to_string(width),
                        std::to_string(height), std::to_string(loadCount), std::to_string(loadTimeout)}));
  // The requested count is answered unchanged, so a loadCount of 3 comes back as 3.
  if (callback) Lib().Queue([=] { callback(requestId, loadCount); });
}

void Qusdk_Analytics_profileSignIn(const char* provider, const char* uid) {
  // A null provider is journaled as "(none)" to differ from an empty one; a null uid is journaled
  // as empty.
  Lib().Record(Journal({"Analytics_profileSignIn", provider ? provider : "(none)", Text(uid)}));
}
void Qusdk_Analytics_profileSignOff(void) { Lib().Record("Analytics_profileSignOff"); }
void Qusdk_Analytics_setPlayerLevel(int level) {
  Lib().Record(Journal({"Analytics_setPlayerLevel", std::to_string(level)}));
}
void Qusdk_Analytics_payBuyCoin(double money, int coin, int payType) {
  // std::to_string writes a double with six decimals, so 9.5 appears in the journal as "9.500000".
  Lib().Record(Journal({"Analytics_payBuyCoin", std::to_string(money), std::to_string(coin),
                        std::to_string(payType)}));
}
void Qusdk_Analytics_payBuyGoods(double money, const char* goodsId, int goodsNum, double goodsPrice,
                                 int payType) {
  Lib().Record(Journal({"Analytics_payBuyGoods", std::to_string(money), Text(goodsId),
                        std::to_string(goodsNum), std::to_string(goodsPrice), std::to_string(payType)}));
}
void Qusdk_Analytics_buyGoods(const char* goodsId, int goodsNum, double goodsPrice) {
  Lib().Record(Journal({"Analytics_buyGoods", Text(goodsId), std::to_string(goodsNum),
                        std::to_string(goodsPrice)}));
}
void Qusdk_Analytics_useGoods(const char* goodsId, int goodsNum, double goodsPrice) {
  Lib().Record(Journal({"Analytics_useGoods", Text(goodsId), std::to_string(goodsNum),
                        std::to_string(goodsPrice)}));
}
void Qusdk_Analytics_bonusCoin(int coin, int trigger) {
  Lib().Record(Journal({"Analytics_bonusCoin", std::to_string(coin), std::to_string(trigger)}));
}
void Qusdk_Analytics_bonusGoods(const char* goodsId, int goodsNum, double goodsPrice, int trigger) {
  Lib().Record(Journal({"Analytics_bonusGoods", Text(goodsId), std::to_string(goodsNum),
                        std::to_string(goodsPrice), std::to_string(trigger)}));
}
void Qusdk_Analytics_startLevel(const char* level) {
  Lib().Record(Journal({"Analytics_startLevel", Text(level)}));
}
void Qusdk_Analytics_finishLevel(const char* level, const char* score) {
  Lib().Record(Journal({"Analytics_finishLevel", Text(level), Text(score)}));
}
void Qusdk_Analytics_failLevel(const char* level, const char* score) {
  Lib().Record(Journal({"Analytics_failLevel", Text(level), Text(score)}));
}
void Qusdk_Analytics_setEvent(const char* eventId, QusdkMap params) {
  // A null map is journaled as "(none)" and an empty map as an empty part, so the two can be told
  // apart.
  std::string body = params ? "" : "(none)";
  if (const StrMap* m = AsMap(params)) {
    for (const auto& [k, v] : *m) {
      if (!body.empty()) body += '&';
      body += k + "=" + v;
    }
  }
  Lib().Record(Journal({"Analytics_setEvent", Text(eventId), body}));
}

int Qusdk_Account_isSupportLogin(int loginType) { return loginType == 0 ? 1 : 0; }

void Qusdk_Account_login(int loginType, QusdkLoginCallback callback) {
  Library& lib = Lib();
  Login answer;
  {
    std::lock_guard lock(lib.mutex_);
    // The answer is fixed at the time of the call; a later qusdkstub_setLoginAnswer changes only
    // logins that follow.
    answer = lib.login_;
    lib.RecordLocked(Journal({"Account_login", std::to_string(loginType)}));
  }
  // The time is taken at the request, not at delivery, so a held answer still carries the moment
  // of the call.
  const int stamp = static_cast<int>(std::time(nullptr));
  if (callback) {
    lib.Queue([=] {
      callback(answer.result, answer.reason.c_str(), stamp, answer.token.c_str(), answer.openId.c_str());
    });
  }
}

void qusdkstub_reset(void) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  lib.ResetLocked();
}

void qusdkstub_setProperty(const char* key, const char* value) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  // Null removes the property, while an empty text keeps it set with an empty value.
  if (value) {
    lib.properties_[Text(key)] = value;
  } else {
    lib.properties_.erase(Text(key));
  }
}

int qusdkstub_journalSize(void) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  return static_cast<int>(lib.journal_.size());
}

void qusdkstub_journalLine(int index, char* out, int size) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  // An index outside the journal gives an empty string rather than an error.
  const bool inside = index >= 0 && static_cast<std::size_t>(index) < lib.journal_.size();
  Fill(out, size, inside ? lib.journal_[static_cast<std::size_t>(index)] : std::string());
}

void qusdkstub_setAdScript(const char* script) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  lib.adScript_.clear();
  std::stringstream in(Text(script));
  std::string item;
  // Empty items are skipped, so "shown,,closed" makes two events. Names are neither trimmed nor
  // checked, and a null or empty script leaves no events.
  while (std::getline(in, item, ',')) {
    if (!item.empty()) lib.adScript_.push_back(item);
  }
}

void qusdkstub_setLoginAnswer(int result, const char* reason, const char* token, const char* openId) {
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  // Null texts become empty here; they do not fall back to the defaults in Login.
  lib.login_ = Login{result, Text(reason), Text(token), Text(openId)};
}

void qusdkstub_holdAnswers(int hold) {
  // Switching the hold off releases what was held in its original order.
  if (!hold) return qusdkstub_releaseAnswers(0);
  Library& lib = Lib();
  std::lock_guard lock(lib.mutex_);
  lib.hold_ = true;
}

void qusdkstub_releaseAnswers(int reversed) { Lib().Release(reversed != 0); }

void qusdkstub_setAppState(int foreground) {
  Library& lib = Lib();
  QusdkVoidCallback listener = nullptr;
  QusdkVoidCallback music = nullptr;
  {
    std::lock_guard lock(lib.mutex_);
    // Only a change of state notifies anyone. The library starts in the foreground, so a first
    // call with 1 does nothing.
    if (lib.foreground_ == (foreground != 0)) return;
    lib.foreground_ = foreground != 0;
    listener = foreground ? lib.onForeground_ : lib.onBackground_;
    // The music callbacks answer once each.
    QusdkVoidCallback& slot = foreground ? lib.resumeMusic_ : lib.pauseMusic_;
    music = slot;
    slot = nullptr;
  }
  // Queued outside the block above because Queue takes mutex_ itself. The state listener goes
  // ahead of the music callback.
  if (listener) lib.Queue([listener] { listener(); });
  if (music) lib.Queue([music] { music(); });
}

int qusdkstub_pendingCount(void) { return Lib().PendingCount(); }

}  // extern "C"
