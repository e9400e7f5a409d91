// OpenStore: the one place that knows both stores, choosing one by the location's scheme.
#include "app/server/ServerStore.h"

#include "app/server/PostgresStore.h"
#include "app/server/SqliteStore.h"

namespace server {

// Hands back a store only after its constructor reports ok(); otherwise the failed store is
// destroyed here and the caller gets null with the reason in error.
std::unique_ptr<ServerStore> OpenStore(const std::string& location, int connections, std::string& error,
                                       std::chrono::milliseconds timeout, bool* inUse) {
  const auto startsWith = [&](const char* prefix) { return location.rfind(prefix, 0) == 0; };
  if (startsWith("sqlite:")) {
    std::string path = location.substr(7);
    // SqliteStore takes an empty path as its in-memory database, so a bare "sqlite:" opens one
    // too, limited to a single connection whatever connections says.
    if (path == ":memory:") path.clear();
    auto store = std::make_unique<SqliteStore>(path, connections);
    if (!store->ok()) {
      // Written only when a SQLite open fails, so the caller must initialise it; true means the
      // file's lock was already held.
      if (inUse) *inUse = store->inUse();
      error = "cannot open " + (path.empty() ? std::string("an in-memory database") : path) + ": " + store->error();
      return nullptr;
    }
    return store;
  }
  if (startsWith("postgresql://") || startsWith("postgres://")) {
    auto store = std::make_unique<PostgresStore>(location, connections, timeout);
    if (!store->ok()) {
      error = store->error();
      return nullptr;
    }
    return store;
  }
  error = "a store is sqlite:PATH or a postgresql:// address";
  return nullptr;
}

}  // namespace server
