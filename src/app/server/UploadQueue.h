// Score uploads committed by one writer thread: every upload that arrives while a commit runs
// waits for the next, and the writer commits all of them as one transaction. Each caller gets
// its answer only once the transaction that holds its upload is committed, so nothing is
// acknowledged that is not stored; a failed commit fails every upload in it. The answers go
// out from a second thread, so the writer starts on the next batch meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/server/ServerStore.h"

namespace server {

struct QueuedUpload {
  Realm realm;
  Board board;
  std::int64_t id, score;
  // Set by the commit, and only when the transaction holding it went through.
  std::optional<std::int64_t> best;
};

class UploadQueue {
 public:
  // commit: stores one batch in one transaction (in the order given, so a player's later
  // upload sees the earlier), setting each upload's best only once it is committed. It runs
  // on the writer thread; the store failure it notes there reaches every failed caller.
  using Commit = std::function<void(const std::vector<QueuedUpload*>& batch)>;

  explicit UploadQueue(Commit commit);
  ~UploadQueue();
  UploadQueue(const UploadQueue&) = delete;
  UploadQueue& operator=(const UploadQueue&) = delete;

  // Waits for the commit of the batch that takes this upload; its best, or nullopt (with the
  // store failure noted on the calling thread) when it was not stored.
  std::optional<std::int64_t> Upload(Realm realm, const Board& board, std::int64_t id, std::int64_t score);
  // The same without waiting: done runs on the queue's answering thread once the batch is
  // committed (or at once, on the calling thread, when the queue is closing).
  void Enqueue(Realm realm, const Board& board, std::int64_t id, std::int64_t score, UploadDone done);

 private:
  struct Waiting {
    QueuedUpload upload;
    UploadDone done;
    std::string failure;  // why it was not stored
  };
  using Batch = std::vector<std::unique_ptr<Waiting>>;
  void Write();
  void Answer();

  const Commit commit_;
  std::mutex mutex_;
  std::condition_variable queued_;
  Batch queue_;
  bool stopping_ = false;
  // Committed batches, in commit order, for the answering thread.
  std::mutex answerMutex_;
  std::condition_variable committed_;
  std::vector<Batch> answers_;
  bool written_ = false;  // the writer is done: answer what is left and stop
  std::thread answerer_;
  std::thread writer_;
};

}  // namespace server
