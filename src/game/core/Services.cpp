#include "game/core/Services.h"

#include <algorithm>

namespace game {
namespace {
std::atomic<ServiceStore*> g_current{nullptr};

ServiceStore& ProcessStore() {
  static ServiceStore store;
  return store;
}
}  // namespace

ServiceStore::~ServiceStore() { Release(); }

ServiceStore& ServiceStore::Current() {
  ServiceStore* s = g_current.load(std::memory_order_acquire);
  return s ? *s : ProcessStore();
}

void ServiceStore::Install() {
  Current().Clear();
  g_current.store(this, std::memory_order_release);
}

void ServiceStore::Release() {
  Clear();
  // Back to the process's own store; a store installed after this one stays current.
  ServiceStore* self = this;
  g_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

std::vector<ServiceStore::Entry> ServiceStore::TakeInTeardownOrder() {
  std::lock_guard guard(lock_);
  std::vector<Entry> taken = std::move(entries_);
  entries_.clear();
  // Unlisted services first, newest first; then the declared order. (Serials are unique,
  // so the order is total.)
  std::sort(taken.begin(), taken.end(), [](const Entry& a, const Entry& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.serial > b.serial;
  });
  return taken;
}

void ServiceStore::Clear() {
  // The services as they stood when the teardown began; one created meanwhile waits.
  for (Entry& e : TakeInTeardownOrder()) e.drop();
}

}  // namespace game
