// The hot-update module's own lazy singleton: the first caller creates the instance under
// a lock and runs its Init there; later callers get the same one.
#pragma once

#include <memory>
#include <mutex>

namespace game::hotfix {

template <typename T>
class HotfixSingleton {
 public:
  static T& Instance() {
    std::lock_guard lock(sysLock_);
    if (!instance_) {
      instance_ = std::unique_ptr<T>(new T());
      instance_->Init();
    }
    return *instance_;
  }
  static bool HasInstance() {
    std::lock_guard lock(sysLock_);
    return instance_ != nullptr;
  }
  // A new run in the same process (tests): UnInit, then drop the instance.
  static void ResetInstance() {
    std::unique_ptr<T> old;
    {
      std::lock_guard lock(sysLock_);
      old = std::move(instance_);
    }
    if (old) old->UnInit();
  }

  virtual ~HotfixSingleton() = default;
  virtual void Init() {}
  virtual void UnInit() {}

 protected:
  HotfixSingleton() = default;

 private:
  static inline std::unique_ptr<T> instance_;
  static inline std::mutex sysLock_;
};

}  // namespace game::hotfix
