#include <pthread.h>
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
  std::mutex mutex;
  std::condition_variable answered;
  bool finished = false;
  std::optional<std::int64_t> best;
  std::string failure;
  Enqueue(realm, board, id, score, [&](std::optional<std::int64_t> b, const std::string& why) {
    std::lock_guard lock(mutex);
    best = b;
    failure = why;
    finished = true;
    answered.notify_one();
  });
  std::unique_lock lock(mutex);
  answered.wait(lock, [&] { return finished; });
  if (!best) NoteStoreFailure(failure);
  return best;
}

void UploadQueue::Enqueue(Realm realm, const Board& board, std::int64_t id, std::int64_t score, UploadDone done) {
  auto mine = std::make_unique<Waiting>(Waiting{{realm, board, id, score, std::nullopt}, std::move(done)});
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(mine));
      // Only the writer's first wake-up of a batch costs a signal: it is asleep only when idle.
      if (queue_.size() == 1) queued_.notify_one();
      return;
    }
  }
  mine->done(std::nullopt, "the store is closing");
}

void UploadQueue::Write() {
  pthread_setname_np(pthread_self(), "upload-writer");
  std::vector<std::unique_ptr<Waiting>> batch;
  std::vector<QueuedUpload*> uploads;
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // What is queued at shutdown is still committed: its callers are waiting for it.
    if (queue_.empty()) return;
    batch.swap(queue_);
    lock.unlock();
    uploads.clear();
    for (const std::unique_ptr<Waiting>& w : batch) uploads.push_back(&w->upload);
    ClearStoreFailure();
    commit_(uploads);
    const std::string failure = StoreFailure().empty() ? "the upload was not stored" : StoreFailure();
    for (const std::unique_ptr<Waiting>& w : batch) w->done(w->upload.best, w->upload.best ? std::string() : failure);
    batch.clear();
    lock.lock();
  }
}

}  // namespace server
