// Turns error and exception log lines, and exceptions that nothing caught, into crash
// reports for the native SDK: filters them by level, pulls a name, a reason and a cleaned
// stack trace out of the text, writes one summary line to the SDK log and hands the
// report on. Started by the SDK binding's init; otherwise passive. Log lines may arrive on
// any thread, so the state is atomic and the report path never writes to the engine log.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/platform/SdkTypes.h"

namespace game {

// The kinds of line an engine log hook delivers.
enum class EngineLogKind { Error, Assert, Warning, Log, Exception };

// One frame of an exception's trace, where the thrower can tell it.
struct StackFrame {
  std::string declaringType;
  std::string method;
  std::vector<std::pair<std::string, std::string>> parameters;  // type short name, name
  std::string fileName;
  int lineNumber = 0;
};

// An exception as the reporter sees it.
struct ExceptionRecord {
  std::string typeName;  // short name
  std::string message;
  std::vector<StackFrame> frames;
};

class CrashManager {
 public:
  // Once: hooks the engine log and the process's uncaught-exception handler.
  static void init();
  static void unregisterNimboExceptionHandler();
  static bool reportingOn();

  // The log hook.
  static void OnLogMessage(std::string_view text, std::string_view stackTrace, EngineLogKind kind);
  // The uncaught-exception hook: only an object of exactly the general exception type.
  static void OnUncaughtException(std::exception_ptr exception);

  static void handleException(LogPriority priority, std::optional<std::string> name, const std::string& message,
                              std::optional<std::string> stackTrace, bool uncaught);
  static void handleException(const ExceptionRecord* exception, const std::string& message, bool uncaught);
  static void reportException(bool uncaught, std::optional<std::string> name, const std::string& reason,
                              std::optional<std::string> stackTrace);
  // Replaces "{0}", "{1}", ... by the arguments and sends the text to the SDK log.
  static void printLog(LogPriority priority, std::string_view format, const std::vector<std::string>& args = {});

  // The text steps, open for tests.
  struct Parsed {
    std::optional<std::string> type;
    std::optional<std::string> reason;
    std::optional<std::string> stackTrace;
  };
  static Parsed ParseMessage(LogPriority priority, const std::string& message,
                             std::optional<std::string> stackTrace);
  static std::string CleanStackTrace(std::string_view trace);
  static std::string FormatFrames(const std::vector<StackFrame>& frames);
  static LogPriority PriorityOf(EngineLogKind kind);

  // Tests only: back to the state at start, hooks removed.
  static void ResetForTests();
};

}  // namespace game
