#include "engine/core/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

LogFile::LogFile(const std::filesystem::path& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  sinkId_ = Log::AddSink([fd = fd_](LogLevel level, std::string_view text) {
    // The whole line in one write: lines from several threads never interleave.
    std::string line = Log::LevelPrefix(level);
    line.append(text);
    line += '\n';
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a full disk drops the line; the game goes on
      done += static_cast<std::size_t>(n);
    }
  });
}

LogFile::~LogFile() {
  if (fd_ < 0) return;
  Log::RemoveSink(sinkId_);
  ::close(fd_);
}

}  // namespace engine
