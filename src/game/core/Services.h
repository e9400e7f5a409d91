// The game's process-wide services: the managers, the table readers, the message store,
// the text table and the hot update. Each is created on first access (Instance()) and all go down together,
// in the one order declared below. The running GameSession owns the store they live in;
// outside a session (a test of one manager) the process's own store stands in.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace game {

class MainManager;
class ToolsManager;
class DataManager;
class UIManager;
class JsonDataManager;
class BinDataReader;
class MainPackLoader;
class Texts;
class MiniGameSingleton;
class UserInfoSingleton;
class WeChatSingleton;
namespace hotfix {
class HotFixManager;
}

// The order services go down in, first to last: the UI and the online clients before the
// stores they write to, then the hub (MainManager), since the others unregister from it as
// they go, and the text table, which the UI unregisters from. A service not listed here (a test's own) goes down before all of them.
template <typename T>
inline constexpr int kServiceTeardownRank = -1;
template <> inline constexpr int kServiceTeardownRank<UIManager> = 0;
template <> inline constexpr int kServiceTeardownRank<MiniGameSingleton> = 1;
template <> inline constexpr int kServiceTeardownRank<UserInfoSingleton> = 2;
template <> inline constexpr int kServiceTeardownRank<WeChatSingleton> = 3;
template <> inline constexpr int kServiceTeardownRank<hotfix::HotFixManager> = 4;
template <> inline constexpr int kServiceTeardownRank<MainPackLoader> = 5;
template <> inline constexpr int kServiceTeardownRank<BinDataReader> = 6;
template <> inline constexpr int kServiceTeardownRank<JsonDataManager> = 7;
template <> inline constexpr int kServiceTeardownRank<DataManager> = 8;
template <> inline constexpr int kServiceTeardownRank<ToolsManager> = 9;
template <> inline constexpr int kServiceTeardownRank<MainManager> = 10;
template <> inline constexpr int kServiceTeardownRank<Texts> = 11;

template <typename T>
class Service;

class ServiceStore {
 public:
  ServiceStore() = default;
  ~ServiceStore();
  ServiceStore(const ServiceStore&) = delete;
  ServiceStore& operator=(const ServiceStore&) = delete;

  // The store services are created in: the running session's, else the process's own.
  static ServiceStore& Current();
  // Makes this store the current one (a session, for its lifetime). The store that was
  // current is emptied first: one instance of a service at a time.
  void Install();
  // Empties this store and, if it is current, hands back to the process's own.
  void Release();

  // Takes every service down in the declared order. A service asked for again while the
  // others go down is created anew and stays for the next Clear.
  void Clear();

  template <typename T>
  T& Get();
  // Whether T is here, published or still being made.
  template <typename T>
  bool Has();
  template <typename T>
  void Drop();

 private:
  struct Entry {
    const void* kind = nullptr;
    int rank = -1;
    std::uint64_t serial = 0;
    void* object = nullptr;      // the service itself, for its own calls while it is being made
    std::function<void()> drop;  // the service's own Dispose, then forget it, then delete
  };
  std::vector<Entry> TakeInTeardownOrder();

  std::recursive_mutex lock_;
  std::vector<Entry> entries_;
  std::uint64_t serial_ = 0;
};

// The base of a service: T::Instance() reaches it, HasInstance() asks without creating,
// ResetInstance() takes this one down alone. A service may define OnServiceCreated (run
// before other threads can reach it; its own thread reaches it from there already) and
// Dispose (run before it goes, while it is still reachable).
template <typename T>
class Service {
 public:
  static T& Instance() {
    // Once created, reaching a service takes no lock.
    if (T* p = Slot().load(std::memory_order_acquire)) return *p;
    return ServiceStore::Current().template Get<T>();
  }
  static bool HasInstance() {
    return Slot().load(std::memory_order_acquire) != nullptr || ServiceStore::Current().template Has<T>();
  }
  static void ResetInstance() { ServiceStore::Current().template Drop<T>(); }

 protected:
  Service() = default;
  ~Service() = default;

 private:
  friend class ServiceStore;
  static std::atomic<T*>& Slot() {
    static std::atomic<T*> instance{nullptr};
    return instance;
  }
  static const void* Kind() {
    static const char tag = 0;
    return &tag;
  }
};

template <typename T>
T& ServiceStore::Get() {
  std::lock_guard guard(lock_);
  std::atomic<T*>& slot = Service<T>::Slot();
  if (T* p = slot.load(std::memory_order_acquire)) return *p;
  // A service that reaches itself from its own OnServiceCreated gets the one being made (the
  // lock is this thread's); other threads wait on the lock until it is published.
  for (const Entry& e : entries_) {
    if (e.kind == Service<T>::Kind()) return *static_cast<T*>(e.object);
  }
  auto object = std::shared_ptr<T>(new T());
  entries_.push_back({Service<T>::Kind(), kServiceTeardownRank<T>, ++serial_, object.get(),
                      [object, &slot]() mutable {
                        if constexpr (requires { object->Dispose(); }) object->Dispose();
                        slot.store(nullptr, std::memory_order_release);
                        object.reset();
                      }});
  if constexpr (requires { object->OnServiceCreated(); }) object->OnServiceCreated();
  // Published only now: the unlocked path of Instance() never sees a service half made.
  slot.store(object.get(), std::memory_order_release);
  return *object;
}

template <typename T>
bool ServiceStore::Has() {
  std::lock_guard guard(lock_);
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.kind == Service<T>::Kind(); });
}

template <typename T>
void ServiceStore::Drop() {
  std::function<void()> drop;
  {
    std::lock_guard guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->kind != Service<T>::Kind()) continue;
      drop = std::move(it->drop);
      entries_.erase(it);
      break;
    }
  }
  if (drop) drop();
}

}  // namespace game
