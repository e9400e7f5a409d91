/*
 * Writes all the bytes to a sibling file, flushes and closes it, and only then renames it over the
 * target, so a failure at any earlier step leaves the target as it was.
 */
#include "game/resources/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace game {

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  // The suffix goes on the full name, "a/list.txt" to "a/list.txt.part", which keeps both in one
  // folder: rename cannot cross file systems.
  const std::filesystem::path temp = file.string() + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot open " + temp.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may accept fewer bytes than asked, so done advances by the accepted count and the loop
    // sends the rest.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      std::filesystem::remove(temp, ec);
      return fail("cannot write " + temp.string());
    }
    done += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    std::filesystem::remove(temp, ec);
    return fail("cannot flush " + temp.string());
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    std::filesystem::remove(temp, ec);
    return fail("cannot rename " + temp.string());
  }
  return true;
}

}  // namespace game
