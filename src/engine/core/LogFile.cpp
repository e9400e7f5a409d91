/*
 * Registers a Log sink that stamps each line and appends it to a descriptor opened with O_APPEND.
 * The sink's closure shares ownership of State with the LogFile, so a call still running while the
 * LogFile is destroyed has valid state to work on. One mutex covers the size count, the rotation
 * and the write. The destructor removes the sink, then closes the descriptor under that mutex; a
 * late call finds fd at -1 and returns.
 */
#include "engine/core/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

struct LogFile::State {
  std::mutex mutex;
  std::filesystem::path path;
  std::uintmax_t cap = 0;
  std::uintmax_t size = 0;
  int fd = -1;

  bool Open(std::string* error) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (error) *error = std::strerror(errno);
      return false;
    }
    struct stat st {};
    // Counting starts from what earlier runs left in the file, so the cap holds across restarts.
    size = ::fstat(fd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    return true;
  }

  // Keeps the full file aside and starts an empty one. When the rename fails the file goes on
  // growing rather than losing lines.
  void Rotate() {
    std::filesystem::path aside = path;
    aside += ".1";
    if (::rename(path.c_str(), aside.c_str()) != 0) return;
    ::close(fd);
    Open(nullptr);
  }

  void Append(const std::string& line) {
    const std::lock_guard lock(mutex);
    if (fd < 0) return;
    // An empty file is never rotated, so a line longer than the cap is still written whole. With
    // cap 100 and size 90, a 20-byte line rotates first.
    if (size > 0 && size + line.size() > cap) Rotate();
    // Rotate leaves fd negative when reopening fails.
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a full disk drops the line; the game goes on
      done += static_cast<std::size_t>(n);
    }
    size += done;
  }
};

std::string LogFile::Stamp(std::int64_t unixMillis) {
  const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  // Minutes east of UTC, with the sign printed separately: -12600 seconds gives -210, written
  // "-03:30".
  const long offset = local.tm_gmtoff / 60;
  char out[64];
  std::snprintf(out, sizeof out, "%s.%03d%c%02ld:%02ld ", date, static_cast<int>(unixMillis % 1000),
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return out;
}

LogFile::LogFile(const std::filesystem::path& path, std::uintmax_t capBytes) : state_(std::make_shared<State>()) {
  state_->path = path;
  state_->cap = capBytes;
  if (!state_->Open(&error_)) return;
  opened_ = true;
  sinkId_ = Log::AddSink([state = state_](LogLevel level, std::string_view text) {
    const auto now = std::chrono::system_clock::now();
    std::string line = Stamp(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    line += Log::LevelPrefix(level);
    line.append(text);
    line += '\n';
    // The whole line in one write: lines from several threads never interleave.
    state->Append(line);
  });
}

LogFile::~LogFile() {
  if (!opened_) return;
  Log::RemoveSink(sinkId_);
  const std::lock_guard lock(state_->mutex);
  ::close(state_->fd);
  state_->fd = -1;
}

}  // namespace engine
