// Base for managers that want one lazily created instance, guarded by a lock so that two
// threads asking at once get the same one. Init runs inside the lock.
#pragma once

#include <memory>
#include <mutex>

namespace game {

template <typename T>
class Singleton {
 public:
  static T& Instance() {
    std::lock_guard lock(SysLock());
    auto& slot = Slot();
    if (!slot) {
      slot = std::unique_ptr<T>(new T());
      slot->Init();
    }
    return *slot;
  }
  static bool HasInstance() {
    std::lock_guard lock(SysLock());
    return Slot() != nullptr;
  }
  // Drops the instance after UnInit (a new game in the same process).
  static void ResetInstance() {
    std::lock_guard lock(SysLock());
    if (auto& slot = Slot()) {
      slot->Dispose();
      slot.reset();
    }
  }

  virtual ~Singleton() = default;
  virtual void Dispose() { UnInit(); }

 protected:
  Singleton() = default;
  virtual void Init() = 0;
  virtual void UnInit() = 0;

 private:
  static std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> instance;
    return instance;
  }
  static std::mutex& SysLock() {
    static std::mutex lock;
    return lock;
  }
};

}  // namespace game
