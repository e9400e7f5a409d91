#include "engine/store/FileWriter.h"

#include <exception>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/store/AtomicFile.h"

namespace engine {
namespace {

// A browser build without threads has no worker: each job runs on the main thread inside
// the call that queues it (or, held, inside Release), in the same order.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kInline = true;
#else
constexpr bool kInline = false;
#endif

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  return AtomicFile::Write(file, bytes, error);
}

FileWriter::FileWriter() {
  if (!kInline) worker_ = std::thread([this] { Run(); });
}

FileWriter::~FileWriter() {
  if (kInline) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

FileWriter& FileWriter::Shared() {
  static FileWriter writer;
  return writer;
}

void FileWriter::Write(std::filesystem::path file, Produce produce, Done done) {
  if (!produce) produce = [] { return std::string(); };
  Enqueue(Job{std::move(file), std::move(produce), std::move(done)});
}

void FileWriter::Remove(std::filesystem::path file) { Enqueue(Job{std::move(file), nullptr, nullptr}); }

void FileWriter::Enqueue(Job job) {
  if (kInline) {
    {
      std::lock_guard lock(mutex_);
      if (held_) {
        std::erase_if(queue_, [&](const Job& j) { return j.file == job.file; });
        queue_.push_back(std::move(job));
        return;
      }
    }
    Finish(RunJob(job));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Not started yet, so dropping it loses nothing the newer job would not overwrite.
    std::erase_if(queue_, [&](const Job& j) { return j.file == job.file; });
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void FileWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (queue_.empty() || held_) && !busy_; });
}

void FileWriter::Hold() {
  Flush();
  std::lock_guard lock(mutex_);
  held_ = true;
}

void FileWriter::Release(bool write) {
  {
    std::lock_guard lock(mutex_);
    if (!held_) return;
    held_ = false;
    if (!write) queue_.clear();
    if (!kInline && queue_.empty()) idle_.notify_all();
  }
  if (kInline) {
    std::deque<Job> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(queue_);
    }
    for (Job& job : jobs) Finish(RunJob(job));
    return;
  }
  wake_.notify_all();
}

std::size_t FileWriter::completed() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

std::size_t FileWriter::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

bool FileWriter::RunJob(Job& job) {
  std::string error;
  bool ok = true;
  if (job.produce) {
    // A failing job must not take the worker (and every later write) down with it.
    try {
      ok = WriteFileAtomically(job.file, job.produce(), &error);
    } catch (const std::exception& e) {
      ok = false;
      error = "cannot write " + job.file.string() + ": " + e.what();
    }
  } else {
    std::error_code ec;
    std::filesystem::remove(job.file, ec);
    ok = !ec;
    if (!ok) error = "cannot remove " + job.file.string() + ": " + ec.message();
  }
  // The log is safe from any thread; the old file stays in place on failure.
  if (!ok) Log::Error(error);
  if (job.done) job.done(ok);
  return ok;
}

void FileWriter::Finish(bool ok) {
  std::lock_guard lock(mutex_);
  ++(ok ? completed_ : failed_);
}

void FileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !held_); });
    // Held jobs are not written, not even at shutdown: they were never let go.
    if (queue_.empty() || held_) {
      if (stopping_) return;
      continue;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();

    const bool ok = RunJob(job);

    lock.lock();
    busy_ = false;
    ++(ok ? completed_ : failed_);
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace engine
