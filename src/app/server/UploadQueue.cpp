#include "app/server/UploadQueue.h"

namespace server {

UploadQueue::UploadQueue(Commit commit) : commit_(std::move(commit)), writer_([this] { Write(); }) {}

UploadQueue::~UploadQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  writer_.join();
}

std::optional<std::int64_t> UploadQueue::Upload(Realm realm, const Board& board, std::int64_t id,
                                                std::int64_t score) {
  Waiting mine{{realm, &board, id, score, std::nullopt}, {}, false, {}};
  std::unique_lock lock(mutex_);
  if (stopping_) {
    NoteStoreFailure("the store is closing");
    return std::nullopt;
  }
  queue_.push_back(&mine);
  // Only the writer's first wake-up of a batch costs a signal: it is asleep only when idle.
  if (queue_.size() == 1) queued_.notify_one();
  mine.done.wait(lock, [&] { return mine.finished; });
  if (!mine.upload.best) NoteStoreFailure(mine.failure.empty() ? "the upload was not stored" : mine.failure);
  return mine.upload.best;
}

void UploadQueue::Write() {
  std::vector<Waiting*> batch;
  std::vector<QueuedUpload*> uploads;
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // What is queued at shutdown is still committed: its callers are waiting for it.
    if (queue_.empty()) return;
    batch.swap(queue_);
    lock.unlock();
    uploads.clear();
    for (Waiting* w : batch) uploads.push_back(&w->upload);
    ClearStoreFailure();
    commit_(uploads);
    const std::string failure = StoreFailure();
    lock.lock();
    for (Waiting* w : batch) {
      if (!w->upload.best) w->failure = failure;
      w->finished = true;
      w->done.notify_one();
    }
    batch.clear();
  }
}

}  // namespace server
