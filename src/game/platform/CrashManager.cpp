/*
 * Engine log lines and exceptions that reach the terminate handler are turned here into a name, a
 * reason and a cleaned trace for the SDK. init hooks both sources; OnLogMessage and
 * OnUncaughtException filter what arrives and pass it to one of the two handleException overloads,
 * one parsing message text and the other formatting a structured record. Both end in
 * reportException, which fills in a missing trace, cleans it, logs a summary and calls the SDK
 * proxy. Reports are dropped until init has finished, because every entry except reportException
 * and printLog checks isInitedSuccess.
 */
#include "game/platform/CrashManager.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "engine/core/Log.h"
#include "game/platform/QusdkLibrary.h"
#include "game/platform/SdkManager.h"

namespace game {
namespace {

// Claims the setup for the first caller of init. It is separate from isInitedSuccess, which turns
// true only once the hooks are in place and is the flag that lets reports through.
std::atomic<bool> isInited{false};
std::atomic<bool> isInitedSuccess{false};
// Closes both hooks once a report has asked the SDK to quit, so that lines logged on the way out
// add no reports. reportException sets it from autoQuitApplicationAfterReport; while that constant
// is false it stays open.
std::atomic<bool> uncaughtAutoReportOnce{false};
constexpr LogPriority autoReportLogLevel = LogPriority::Error;
constexpr bool autoQuitApplicationAfterReport = false;

// A log line holding this text anywhere is skipped by OnLogMessage.
constexpr std::string_view kOwnMarker = "[TarnelAgent] <Log>";

std::mutex g_hookMutex;
// Guarded by g_hookMutex when hooks are added or removed; 0 means no sink is registered.
int g_sinkId = 0;
std::terminate_handler g_previousTerminate = nullptr;

// The cast matters: std::isspace is undefined for a negative char, which bytes above 127 can be
// where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern would match at the same place for ever, since start would not move on.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t start = 0;
  // The search goes on behind each match in the source text, so inserted text is never scanned
  // again. "a at b at c" with " at " replaced by a line break gives three lines: a, b and c.
  for (std::size_t pos; (pos = s.find(from, start)) != std::string_view::npos; start = pos + from.size()) {
    out.append(s.substr(start, pos - start));
    out.append(to);
  }
  out.append(s.substr(start));
  return out;
}

// Compares byte by byte and returns an index into the original text, so callers can cut the
// original, with its case kept, at that position.
std::size_t FindNoCase(std::string_view s, std::string_view what) {
  const auto it = std::search(s.begin(), s.end(), what.begin(), what.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it == s.end() ? std::string_view::npos : static_cast<std::size_t>(it - s.begin());
}

// "found after the first character": present at an index above 0.
bool FoundAfterFirst(std::size_t index) { return index != std::string_view::npos && index > 0; }

// "(\S+):\s*(.*)" at the start of text, "." matching line breaks: the greedy name ends at
// the last colon of the first run of non-blank characters.
bool MatchNameColonRest(std::string_view text, std::string* name, std::string* rest) {
  std::size_t end = 0;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  const std::string_view token = text.substr(0, end);
  const std::size_t colon = token.rfind(':');
  // A leading colon is no match, as the name needs at least one character.
  if (colon == std::string_view::npos || colon == 0) return false;
  *name = std::string(token.substr(0, colon));
  // The rest starts right behind the colon, even within the first word: "a:b c" gives the name "a"
  // and the rest "b c".
  std::size_t r = colon + 1;
  while (r < text.size() && IsSpace(text[r])) ++r;
  *rest = std::string(text.substr(r));
  return true;
}

std::string CurrentStackTrace() {
  void* frames[64];
  // At most 64 frames are taken, starting with this function; those further out are cut off.
  const int n = backtrace(frames, 64);
  if (n <= 0) return {};
  // backtrace_symbols returns one malloc block that holds both the array and its strings, so a
  // single free releases everything.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
  if (!symbols) return {};
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += symbols.get()[i];
    out += '\n';
  }
  return out;
}

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is malloc memory and goes back through free. If demangling fails, the raw
  // type name is used instead.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Keeps what follows the last "::", so "std::exception" becomes "exception".
  const std::size_t sep = name.rfind("::");
  return sep == std::string::npos ? name : name.substr(sep + 2);
}

void OnTerminate() {
  // Null when terminate was called with no exception in flight, for example by destroying a
  // joinable thread; then there is nothing to report. The report comes before the previous handler
  // because that one normally ends the process.
  if (std::exception_ptr current = std::current_exception()) CrashManager::OnUncaughtException(current);
  if (g_previousTerminate) g_previousTerminate();
  // A terminate handler must not return, so this covers a missing previous handler or one that
  // comes back.
  std::abort();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FindNoCase(a, b) == 0;
}

}  // namespace

// Assert and Exception share the Assert priority, and it is that priority which selects the "Name:
// reason" form in ParseMessage.
LogPriority CrashManager::PriorityOf(EngineLogKind kind) {
  switch (kind) {
    case EngineLogKind::Error: return LogPriority::Error;
    case EngineLogKind::Assert: return LogPriority::Assert;
    case EngineLogKind::Warning: return LogPriority::Warn;
    case EngineLogKind::Log: return LogPriority::Debug;
    case EngineLogKind::Exception: return LogPriority::Assert;
  }
  return LogPriority::Debug;
}

void CrashManager::init() {
  // The exchange lets one caller through even when several threads arrive together. The others
  // return at once, perhaps before the hooks are set.
  if (isInited.exchange(true)) return;
  // Load the library now: its first use may write to the engine log, which must not
  // happen from inside the log hook.
  (void)QusdkLibrary::Api();
  {
    std::lock_guard lock(g_hookMutex);
    // The sink has no trace to pass on and delivers only the Error, Warning and Log kinds. Assert
    // and Exception come from direct callers of OnLogMessage.
    g_sinkId = engine::Log::AddSink([](engine::LogLevel level, std::string_view text) {
      const EngineLogKind kind = level == engine::LogLevel::Error     ? EngineLogKind::Error
                                 : level == engine::LogLevel::Warning ? EngineLogKind::Warning
                                                                      : EngineLogKind::Log;
      OnLogMessage(text, {}, kind);
    });
    g_previousTerminate = std::set_terminate(&OnTerminate);
  }
  // Set last: lines that reach the sink before this point are ignored.
  isInitedSuccess = true;
}

// Leaves both init flags set, so reportingOn stays true and another init hooks nothing;
// ResetForTests clears them.
void CrashManager::unregisterNimboExceptionHandler() {
  std::lock_guard lock(g_hookMutex);
  if (g_sinkId != 0) engine::Log::RemoveSink(g_sinkId);
  g_sinkId = 0;
  // A handler installed after ours is left in place. If it still chains to OnTerminate, that finds
  // no previous handler and aborts.
  if (std::get_terminate() == &OnTerminate) std::set_terminate(g_previousTerminate);
  g_previousTerminate = nullptr;
}

bool CrashManager::reportingOn() { return isInitedSuccess.load(); }

void CrashManager::ResetForTests() {
  unregisterNimboExceptionHandler();
  isInited = false;
  isInitedSuccess = false;
  uncaughtAutoReportOnce = false;
}

// No name is passed on, so ParseMessage has to find one in the text. The true at the end marks the
// line as uncaught, which subjects it to the level threshold.
void CrashManager::OnLogMessage(std::string_view text, std::string_view stackTrace, EngineLogKind kind) {
  if (!reportingOn() || uncaughtAutoReportOnce) return;
  if (!text.empty() && text.find(kOwnMarker) != std::string_view::npos) return;
  std::optional<std::string> trace;
  if (!stackTrace.empty()) trace = std::string(stackTrace);
  handleException(PriorityOf(kind), std::nullopt, std::string(text), trace, true);
}

void CrashManager::OnUncaughtException(std::exception_ptr exception) {
  if (!exception) return;
  try {
    // Rethrowing is the way to get from the exception_ptr to a typed object. Anything not derived
    // from std::exception lands in the catch-all below and is not reported.
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    // More specific types reach the report through the log, not through this path.
    if (typeid(e) != typeid(std::exception)) return;
    if (!reportingOn() || uncaughtAutoReportOnce) return;
    // The record has no frames, so reportException takes the stack of the current thread, which is
    // still the failing one when called from OnTerminate.
    const ExceptionRecord record{ShortTypeName(typeid(e)), e.what(), {}};
    handleException(&record, {}, true);
  } catch (...) {
#ifndef NDEBUG
    engine::Log::Info("TarnelAgent: Failed to report uncaught exception");
#endif
  }
}

// Two forms are recognised. At Assert, "NullReferenceException: not set" gives that type and the
// reason "not set". At Error, the text must start with "Unhandled Exception:". Any other text
// leaves type empty and becomes the reason whole, and the caller picks a name.
CrashManager::Parsed CrashManager::ParseMessage(LogPriority priority, const std::string& message,
                                                std::optional<std::string> stackTrace) {
  Parsed p;
  p.stackTrace = std::move(stackTrace);
  // The one case in which reason stays unset.
  if (message.empty()) return p;
  try {
    std::string name;
    std::string rest;
    constexpr std::string_view kUnhandled = "Unhandled Exception:";
    if (priority == LogPriority::Assert && message.find("Exception") != std::string::npos) {
      if (MatchNameColonRest(message, &name, &rest)) {
        p.type = Trim(name);
        p.reason = Trim(rest);
      }
    } else if (priority == LogPriority::Error && message.rfind(kUnhandled, 0) == 0) {
      // "Unhandled\s+Exception:\s*" then the name, a colon and the detail.
      std::size_t at = std::string_view("Unhandled").size();
      while (at < message.size() && IsSpace(message[at])) ++at;
      std::string_view tail = std::string_view(message).substr(at);
      if (tail.rfind("Exception:", 0) == 0) {
        tail.remove_prefix(std::string_view("Exception:").size());
        while (!tail.empty() && IsSpace(tail.front())) tail.remove_prefix(1);
        if (MatchNameColonRest(tail, &name, &rest)) {
          std::string type = Trim(name);
          // Drops the namespace: "System.IO.IOException" becomes "IOException".
          const std::size_t dot = type.rfind('.');
          if (FoundAfterFirst(dot)) type = type.substr(dot + 1);
          p.type = type;
          const std::string detail = Trim(rest);
          // Frames follow the message on the same line. "Object not set at Foo.Bar () at Baz.Qux
          // ()" has its first " at " at index 14: the reason is "Object not set" and each frame
          // gets its own line in the trace, behind any trace passed in.
          const std::size_t frameAt = detail.find(" at ");
          if (FoundAfterFirst(frameAt)) {
            p.reason = detail.substr(0, frameAt);
            std::string frames = ReplaceAll(detail.substr(frameAt + 4), " at ", "\n");
            frames = ReplaceAll(frames, "in <filename unknown>:0", "");
            frames = ReplaceAll(frames, "[0x00000]", "");
            p.stackTrace = p.stackTrace.value_or("") + "\n" + Trim(frames);
          } else {
            p.reason = detail;
          }
          constexpr std::string_view kTraceback = "stack traceback:";
          const std::size_t tb = detail.find(kTraceback);
          // A Lua error carries its own traceback. The reason is cut again from the full detail,
          // now before the marker, and the Lua frames are appended with a line break before each "
          // [".
          if (type == "LuaScriptException" && FoundAfterFirst(detail.find(".lua")) && FoundAfterFirst(tb)) {
            p.reason = detail.substr(0, tb);
            const std::string lua = Trim(ReplaceAll(detail.substr(tb + kTraceback.size()), " [", " \n["));
            p.stackTrace = p.stackTrace.value_or("") + "\n" + lua;
          }
        }
      }
    }
  } catch (...) {
    // What was found so far stands.
  }
  if (!p.reason || p.reason->empty()) p.reason = message;
  return p;
}

void CrashManager::handleException(LogPriority priority, std::optional<std::string> name,
                                   const std::string& message, std::optional<std::string> stackTrace,
                                   bool uncaught) {
  if (!reportingOn()) return;
  // The threshold applies to uncaught reports only; an explicit call goes through at any priority.
  if (uncaught && static_cast<int>(priority) < static_cast<int>(autoReportLogLevel)) return;
  Parsed p = ParseMessage(priority, message, std::move(stackTrace));
  // The caller's name wins, then the parsed type, then one built from the priority. It must not
  // end up empty, or reportException would drop the report.
  if (!name || name->empty()) name = p.type;
  if (!name || name->empty()) name = "Nimbo" + std::string(LogPriorityName(priority));
  reportException(uncaught, name, p.reason.value_or(""), p.stackTrace);
}

// Writes one line per frame, such as "Shop.Buy (Int32 id) (at /Assets/Shop.cs:12)", the layout
// CleanStackTrace looks for.
std::string CrashManager::FormatFrames(const std::vector<StackFrame>& frames) {
  std::string out;
  for (const StackFrame& f : frames) {
    out += f.declaringType + "." + f.method;
    if (f.parameters.empty()) {
      out += " () ";
    } else {
      out += " (";
      for (std::size_t i = 0; i < f.parameters.size(); ++i) {
        if (i) out += ", ";
        out += f.parameters[i].first + " " + f.parameters[i].second;
      }
      out += ") ";
    }
    if (!f.fileName.empty() && !EqualsNoCase(f.fileName, "unknown")) {
      std::string file = ReplaceAll(f.fileName, "\\", "/");
      // Removes the build machine's directories: "C:/proj/Assets/Shop.cs" matches at index 7 and
      // keeps "/Assets/Shop.cs". A path that already starts with "Assets/" matches at 0 and stays
      // whole.
      std::size_t cut = FindNoCase(file, "/assets/");
      if (!FoundAfterFirst(cut)) cut = FindNoCase(file, "assets/");
      if (FoundAfterFirst(cut)) file = file.substr(cut);
      out += "(at " + file + ":" + std::to_string(f.lineNumber) + ")";
    }
    out += "\n";
  }
  return out;
}

void CrashManager::handleException(const ExceptionRecord* exception, const std::string& message,
                                   bool uncaught) {
  if (!exception || !reportingOn()) return;
  const std::string reason =
      message.empty() ? exception->message : exception->message + "\n***" + message;
  std::optional<std::string> trace;
  // Without frames the trace stays unset, which makes reportException capture the current stack.
  if (!exception->frames.empty()) trace = FormatFrames(exception->frames);
  reportException(uncaught, exception->typeName, reason, trace);
}

std::string CrashManager::CleanStackTrace(std::string_view trace) {
  std::string out;
  std::size_t start = 0;
  // With no line break left, end is the size and start moves one past it, which ends the loop. A
  // final line break yields one more empty piece, skipped below.
  while (start <= trace.size()) {
    std::size_t end = trace.find('\n', start);
    if (end == std::string_view::npos) end = trace.size();
    const std::string line = Trim(trace.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (line.rfind("System.Collections.Generic.", 0) == 0 || line.rfind("ShimEnumerator", 0) == 0 ||
        line.rfind("Tarnel", 0) == 0 || line.find("..ctor") != std::string::npos) {
      continue;
    }
    const std::size_t at = FindNoCase(line, "(at");
    const std::size_t assets = FindNoCase(line, "/assets/");
    if (FoundAfterFirst(at) && FoundAfterFirst(assets)) {
      // Only the part before "(at" has its colons turned into dots, so the line number survives:
      // "Foo:Bar () (at C:/p/Assets/Foo.cs:12)" becomes "Foo.Bar () (at /Assets/Foo.cs:12)".
      out += ReplaceAll(line.substr(0, at), ":", ".") + "(at " + line.substr(assets);
    } else {
      out += ReplaceAll(line, ":", ".");
    }
    out += '\n';
  }
  return out;
}

void CrashManager::reportException(bool uncaught, std::optional<std::string> name, const std::string& reason,
                                   std::optional<std::string> stackTrace) {
  if (!name || name->empty()) return;
  std::string trace;
  if (!stackTrace || stackTrace->empty()) {
    trace = CurrentStackTrace();
    if (trace.empty()) trace = "Empty";
  } else {
    trace = *stackTrace;
  }
  try {
    // If cleaning throws, the assignment never happens and the raw trace is reported.
    trace = CleanStackTrace(trace);
  } catch (...) {
    printLog(LogPriority::Warn, "Error to parse the stack trace");
  }
  printLog(LogPriority::Error, "ReportException: {0} {1}\n*********\n{2}\n*********", {*name, reason, trace});
  const bool quit = uncaught && autoQuitApplicationAfterReport;
  // Stored before the SDK call, so lines logged during that call already see it.
  uncaughtAutoReportOnce = quit;
  SdkManager::sdkApiProxy().reportException(*name, reason, trace, quit);
}

void CrashManager::printLog(LogPriority priority, std::string_view format, const std::vector<std::string>& args) {
  if (format.empty()) return;
  // One pass, so an argument that itself holds "{1}" stays as it is.
  std::string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const std::size_t close = format.find('}', i);
    // Needs at least one character between the braces: for "{}" the digit test would pass on an
    // empty range and stoul would throw.
    if (format[i] == '{' && close != std::string_view::npos && close > i + 1) {
      const std::string_view digits = format.substr(i + 1, close - i - 1);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t index = std::stoul(std::string(digits));
        // A number without an argument is copied as it stands, so "{5}" with three arguments stays
        // "{5}".
        if (index < args.size()) {
          text += args[index];
          // The loop's increment then steps over the closing brace.
          i = close;
          continue;
        }
      }
    }
    text += format[i];
  }
  SdkManager::sdkApiProxy().printLog(priority, text);
}

}  // namespace game
