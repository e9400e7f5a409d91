#include "app/server/ServerStore.h"

namespace server {
namespace {
thread_local std::string t_failure;
}

void NoteStoreFailure(std::string reason) {
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  t_failure = std::move(reason);
}

const std::string& StoreFailure() { return t_failure; }

void ClearStoreFailure() { t_failure.clear(); }

}  // namespace server
