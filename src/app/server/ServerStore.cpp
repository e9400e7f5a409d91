/*
 * Keeps the last store failure per thread and gives stores a blocking default for
 * UploadScoreLater.
 */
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
  // A reason of nothing but spaces and line breaks ends up empty, which reads as no failure.
  t_failure = std::move(reason);
}

const std::string& StoreFailure() { return t_failure; }

void ClearStoreFailure() { t_failure.clear(); }

void ServerStore::UploadScoreLater(Realm realm, const Board& board, std::int64_t id, std::int64_t score,
                                   UploadDone done) {
  // Without this, a failure left by an earlier call on the thread could be reported for this
  // upload.
  ClearStoreFailure();
  const std::optional<std::int64_t> best = UploadScore(realm, board, id, score);
  done(best, best ? std::string() : StoreFailure().empty() ? "the upload was not stored"
                                                           : StoreFailure());
}

}  // namespace server
