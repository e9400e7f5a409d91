/*
 * Moves score uploads through two queues, each with its own mutex and condition. Enqueue appends
 * to queue_; the writer thread swaps the whole list out, commits it and passes the batch to
 * answers_, where the answering thread runs the callbacks. Neither lock is held during a commit or
 * a callback, so new uploads can queue meanwhile. Upload is Enqueue plus a wait on the caller's
 * stack.
 */
#include <pthread.h>
#include "app/server/UploadQueue.h"

namespace server {

// Both threads use the mutexes, conditions and queues at once, so the class declares them last:
// members are built in declaration order.
UploadQueue::UploadQueue(Commit commit)
    : commit_(std::move(commit)), answerer_([this] { Answer(); }), writer_([this] { Write(); }) {}

UploadQueue::~UploadQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  writer_.join();
  {
    std::lock_guard lock(answerMutex_);
    // Set only once the writer is joined; any earlier, Answer could find answers_ empty and return
    // before the last batch arrived.
    written_ = true;
  }
  committed_.notify_one();
  answerer_.join();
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
    // Notified under the lock: once the waiter can return, answered and mutex are destroyed with
    // its stack frame.
    answered.notify_one();
  });
  // Locked only after Enqueue, because a closing queue runs the callback on this thread and the
  // callback takes the same mutex.
  std::unique_lock lock(mutex);
  answered.wait(lock, [&] { return finished; });
  if (!best) NoteStoreFailure(failure);
  return best;
}

void UploadQueue::Enqueue(Realm realm, const Board& board, std::int64_t id, std::int64_t score, UploadDone done) {
  auto mine = std::make_unique<Waiting>(Waiting{{realm, board, id, score, std::nullopt}, std::move(done), {}});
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
  Batch batch;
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
    // A reason left by an earlier batch must not be reported for this one.
    ClearStoreFailure();
    commit_(uploads);
    const std::string failure = StoreFailure().empty() ? "the upload was not stored" : StoreFailure();
    // The reason travels with the upload: the answering thread's failures are its own.
    for (const std::unique_ptr<Waiting>& w : batch) {
      if (!w->upload.best) w->failure = failure;
    }
    {
      std::lock_guard answering(answerMutex_);
      answers_.push_back(std::move(batch));
      // Answer takes the whole list at once, so only the step from empty to one needs a signal.
      if (answers_.size() == 1) committed_.notify_one();
    }
    batch = Batch();
    lock.lock();
  }
}

void UploadQueue::Answer() {
  pthread_setname_np(pthread_self(), "upload-answers");
  std::vector<Batch> ready;
  std::unique_lock lock(answerMutex_);
  for (;;) {
    committed_.wait(lock, [this] { return written_ || !answers_.empty(); });
    if (answers_.empty()) return;
    ready.swap(answers_);
    lock.unlock();
    for (Batch& b : ready) {
      for (const std::unique_ptr<Waiting>& w : b) {
        w->done(w->upload.best, w->failure);
      }
    }
    // The batches (and the callers' closures) are freed here, off the writer.
    ready.clear();
    lock.lock();
  }
}

}  // namespace server
