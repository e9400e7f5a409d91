#include "engine/store/FileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string ErrnoText(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be opened only loses that.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = ErrnoText("cannot create", tmp);
    return false;
  }
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const std::string writeError = written ? std::string() : ErrnoText("cannot write", tmp);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    if (error) *error = written ? ErrnoText("cannot close", tmp) : writeError;
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    if (error) *error = ErrnoText("cannot replace", file);
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

FileWriter::FileWriter() : worker_([this] { Run(); }) {}

FileWriter::~FileWriter() {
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

void FileWriter::Write(std::filesystem::path file, Produce produce) {
  if (!produce) produce = [] { return std::string(); };
  Enqueue(Job{std::move(file), std::move(produce)});
}

void FileWriter::Remove(std::filesystem::path file) { Enqueue(Job{std::move(file), nullptr}); }

void FileWriter::Enqueue(Job job) {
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
    if (queue_.empty()) idle_.notify_all();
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

    lock.lock();
    busy_ = false;
    ++(ok ? completed_ : failed_);
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace engine
