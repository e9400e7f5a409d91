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

ServiceStore::~ServiceStore() {
  Clear();
  if (g_current.load() == this) g_current.store(previous_);
}

ServiceStore& ServiceStore::Current() {
  ServiceStore* s = g_current.load(std::memory_order_acquire);
  return s ? *s : ProcessStore();
}

void ServiceStore::Install() {
  Current().Clear();
  previous_ = g_current.load();
  g_current.store(this, std::memory_order_release);
}

void ServiceStore::Release() {
  Clear();
  if (g_current.load() == this) g_current.store(previous_, std::memory_order_release);
  previous_ = nullptr;
}

std::vector<ServiceStore::Entry> ServiceStore::TakeInTeardownOrder() {
  std::lock_guard guard(lock_);
  std::vector<Entry> taken = std::move(entries_);
  entries_.clear();
  // Unlisted services first, newest first; then the declared order.
  std::stable_sort(taken.begin(), taken.end(), [](const Entry& a, const Entry& b) {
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
