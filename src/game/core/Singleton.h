// Base for the services that set themselves up in Init and take themselves down in UnInit
// (the table readers, the message store, the hot update). Creation is guarded by the
// service store's lock, so two threads asking at once get the same one; Init runs inside it.
#pragma once

#include "game/core/Services.h"

namespace game {

template <typename T>
class Singleton : public Service<T> {
 public:
  virtual ~Singleton() = default;
  virtual void Dispose() { UnInit(); }

 protected:
  Singleton() = default;
  virtual void Init() = 0;
  virtual void UnInit() = 0;

 private:
  friend class ServiceStore;
  void OnServiceCreated() { Init(); }
};

}  // namespace game
