/*
 * Replaces whole files with plain POSIX calls. Write fills the temporary itself, while Commit
 * takes one already filled; both then flush, close, rename and sync the folder, in that order. A
 * failed write, flush or rename removes the temporary and fills the optional error text, but a
 * failed folder sync is not reported.
 */
#include "engine/store/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

std::string ErrnoText(const char* what, const std::filesystem::path& p, int err) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(err);
}

// write may take fewer bytes than offered: if 4096 of 10000 go out, the loop offers the remaining
// 5904. On false, errno still holds the cause.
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

}  // namespace

std::filesystem::path AtomicFile::TempOf(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  return tmp;
}

void AtomicFile::SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      if (error) *error = "cannot create " + file.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  const std::filesystem::path tmp = TempOf(file);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = ErrnoText("cannot create", tmp, errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  int err = ok ? 0 : errno;
  // The flush must come before the rename, or a power cut could leave the target's name on data
  // that never reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  // The descriptor is closed after a failure too, but a close error counts only when nothing
  // failed earlier, so err keeps the first cause.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    if (error) *error = ErrnoText("cannot write", tmp, err);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    if (error) *error = ErrnoText("cannot replace", file, errno);
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

bool AtomicFile::Commit(const std::filesystem::path& temp, const std::filesystem::path& file, std::string* error) {
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  // fsync flushes the file's data whichever descriptor wrote it, so a read-only one is enough.
  bool ok = fd >= 0 && ::fsync(fd) == 0;
  const int err = ok ? 0 : errno;
  if (fd >= 0) ::close(fd);
  if (!ok) {
    if (error) *error = ErrnoText("cannot flush", temp, err);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    if (error) *error = ErrnoText("cannot replace", file, errno);
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

}  // namespace engine
