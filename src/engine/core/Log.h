// The engine's one log sink. Game texts pass through unchanged; sinks decide where they go
// (standard error, a file in the persistent folder through LogFile, a test's memory).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink. Sinks may be called from any thread.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Standard error output is on by default; headless runs may quiet it.
  static void SetConsoleLevel(LogLevel minimum, bool enabled);
  // What a line of the level begins with on the console and in the log file ("" for info).
  static const char* LevelPrefix(LogLevel level);
};

// Collects log lines while alive; tests use it to check the game's texts.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int id_;
};

}  // namespace engine
