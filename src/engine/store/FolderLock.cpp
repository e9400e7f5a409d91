#include "engine/store/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

FolderLock::FolderLock(const std::filesystem::path& folder, const std::string& fileName) {
  const std::filesystem::path file = folder / fileName;
  // No following a link out of the folder, no waiting on a FIFO put in its place.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    error_ = file.string() + ": " + std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = file.string() + " is not a regular file";
    ::close(fd_);
    fd_ = -1;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      state_ = State::InUse;
      char buf[32] = {};
      if (::pread(fd_, buf, sizeof buf - 1, 0) > 0) {
        char* end = nullptr;
        const long pid = std::strtol(buf, &end, 10);
        if (end != buf && pid > 0) holder_ = pid;
      }
    } else {
      error_ = file.string() + ": " + std::strerror(err);
    }
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::Held;
  // Who holds it, for the message the next one gives.
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd_, pid.data(), pid.size(), 0);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
