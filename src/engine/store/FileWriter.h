// Whole-file writes that survive a kill (AtomicFile). FileWriter runs such writes on one worker thread, in the order
// they were asked for, for stores whose files are too big to write inside a frame. A browser build without threads
// runs them on the main thread instead, within the call that queues them (Done is then called there too).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

// AtomicFile::Write, under the name the writer's users know.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

class FileWriter {
 public:
  // What a write job runs on the worker: it builds the file's bytes from values it owns
  // (a snapshot), never from anything the main thread may change.
  using Produce = std::function<std::string()>;

  FileWriter();
  // Finishes every queued job, then stops the worker.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // The process-wide writer.
  static FileWriter& Shared();

  // Runs on the worker once a write has finished (true when the file is in place). A job
  // dropped for a newer one of the same file is not told.
  using Done = std::function<void(bool ok)>;
  // Queues a whole-file write. A job for the same file still waiting in the queue is
  // dropped: only the newest bytes matter, and they are written after every older job.
  void Write(std::filesystem::path file, Produce produce, Done done = {});
  // Queues the removal of file, ordered with the writes the same way.
  void Remove(std::filesystem::path file);
  // Blocks until every job queued so far has finished (held jobs excepted).
  void Flush();
  // Holding: jobs queued from Hold on wait (newest per file) until Release, which writes
  // them, or drops them when write is false: a group of changes lands together or not at
  // all. Hold first finishes what was queued before it.
  void Hold();
  void Release(bool write);

  // Jobs finished and failed since creation (tests and benchmarks).
  std::size_t completed() const;
  std::size_t failed() const;

 private:
  struct Job {
    std::filesystem::path file;
    Produce produce;  // empty: remove the file
    Done done;
  };
  void Enqueue(Job job);
  void Run();
  // Writes or removes the job's file, logs a failure, tells its Done; true when it worked.
  static bool RunJob(Job& job);
  // Counts a job run outside the worker.
  void Finish(bool ok);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool held_ = false;
  bool stopping_ = false;
  std::size_t completed_ = 0;
  std::size_t failed_ = 0;
  std::thread worker_;
};

}  // namespace engine
