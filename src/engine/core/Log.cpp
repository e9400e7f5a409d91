/*
 * Keeps one process-wide set of sinks and console settings behind a mutex. A line goes to the
 * console if its level passes, then to the sinks in the order they were added. LogCapture
 * registers such a sink and copies lines into its own list, under its own mutex, until it is
 * destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool consoleEnabled = true;
  LogLevel consoleMinimum = LogLevel::Info;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* Log::LevelPrefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.consoleEnabled && level >= s.consoleMinimum) {
    std::fprintf(stderr, "%s%.*s\n", LevelPrefix(level), static_cast<int>(text.size()), text.data());
  }
  // Sinks run with the lock held, so RemoveSink cannot return while its sink is running. For the
  // same reason a sink must not log or add or remove sinks itself.
  for (const auto& [id, sink] : s.sinks) sink(level, text);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  const int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetConsoleLevel(LogLevel minimum, bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleMinimum = minimum;
  s.consoleEnabled = enabled;
}

// Another thread may log as soon as the sink is added; mutex_ and lines_ are declared before id_,
// so they already exist by then.
LogCapture::LogCapture()
    : id_(Log::AddSink([this](LogLevel, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(text);
      })) {}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& line : lines_) {
    if (line.find(fragment) != std::string::npos) ++n;
  }
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
