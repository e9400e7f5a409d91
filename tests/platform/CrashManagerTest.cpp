// The crash reporter: which lines become reports, what name, reason and trace they carry.
#include "engine/core/Log.h"
#include "game/platform/CrashManager.h"
#include "PlatformTestSupport.h"

namespace {

using game::CrashManager;
using game::EngineLogKind;
using platform_test::Stub;

// The fields stay as text, just as the journal holds them, so the quit flag is compared with "0"
// and not with false.
struct Report {
  std::string name;
  std::string reason;
  std::string trace;
  std::string quit;
};

// "reportException|4|name|reason|trace|quit" lines of the stand-in library.
std::vector<Report> Reports() {
  std::vector<Report> out;
  for (const std::string& line : Stub::JournalOf("reportException")) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each pass takes the text between two bars. For "a|b" it stores "a", moves start to 2 and
    // finds no further bar; the push after the loop then adds "b", which has no bar behind it.
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
      parts.push_back(line.substr(start, bar - start));
    }
    parts.push_back(line.substr(start));
    // An empty field still counts as a part, so a report without a trace has six. A bar inside a
    // name, reason or trace would make seven and drop the line, so the texts used in these tests
    // must not contain one.
    if (parts.size() == 6 && parts[1] == "4") out.push_back({parts[2], parts[3], parts[4], parts[5]});
  }
  return out;
}

class Crash : public platform_test::PlatformTest {
 protected:
  // A failed assertion here keeps the test body from running without the library. The reporter's
  // state is static, so it is reset before init to shed whatever an earlier test left behind.
  void SetUp() override {
    ASSERT_TRUE(game::QusdkLibrary::Loaded());
    PlatformTest::SetUp();
    CrashManager::ResetForTests();
    CrashManager::init();
  }
  // Undoes SetUp in reverse order: the reporter is put back first, then the base fixture ends.
  void TearDown() override {
    CrashManager::ResetForTests();
    PlatformTest::TearDown();
  }
};

TEST_F(Crash, LogLinesByKind) {
  struct Case {
    const char* name;
    EngineLogKind kind;
    std::string text;
    bool reported;
    std::string reportName;
    std::string reason;
  };
  // The expected name depends on the kind. An exception line is split at its first colon into type
  // and trimmed message, while an error or an assert without a type gets a fixed name and keeps
  // its whole text as the reason.
  const Case cases[] = {
      {"a warning is never reported", EngineLogKind::Warning, "careful", false, "", ""},
      {"an ordinary line is never reported", EngineLogKind::Log, "hello", false, "", ""},
      {"a plain error line", EngineLogKind::Error, "plain failure", true, "NimboError", "plain failure"},
      {"an exception line names its type", EngineLogKind::Exception,
       "NullReferenceException:   Object reference not set  ", true, "NullReferenceException",
       "Object reference not set"},
      {"an exception line's message may span lines", EngineLogKind::Exception, "IOException: first\nsecond", true,
       "IOException", "first\nsecond"},
      {"an assert without an exception keeps the whole text", EngineLogKind::Assert, "Assertion failed", true,
       "NimboAssert", "Assertion failed"},
      {"the reporter's own lines are ignored", EngineLogKind::Error, "x [TarnelAgent] <Log> y", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the journal, so that the report count below belongs to this case alone.
    Stub::Reset();
    CrashManager::OnLogMessage(c.text, "Game.Foo:Bar ()", c.kind);
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (!c.reported) continue;
    EXPECT_EQ(reports[0].name, c.reportName);
    EXPECT_EQ(reports[0].reason, c.reason);
    // The trace passed in was "Game.Foo:Bar ()". Cleaning turns the colon into a dot and ends the
    // line with a newline.
    EXPECT_EQ(reports[0].trace, "Game.Foo.Bar ()\n");
    EXPECT_EQ(reports[0].quit, "0");
  }
}

TEST_F(Crash, UnhandledExceptionLineSplitsReasonAndFrames) {
  // The whole exception sits in one line with no separate trace. The text up to the first " at "
  // is the reason, each further "at" starts a frame, and the bracketed offset and unknown file
  // name are dropped. The type loses its "System." prefix.
  CrashManager::OnLogMessage(
      "Unhandled Exception: System.InvalidOperationException: bad state at Game.Tower.Rise () [0x00000] in "
      "<filename unknown>:0  at Game.Main.Update () [0x00000] in <filename unknown>:0 ",
      "", EngineLogKind::Error);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "InvalidOperationException");
  EXPECT_EQ(reports[0].reason, "bad state");
  EXPECT_EQ(reports[0].trace, "Game.Tower.Rise ()\nGame.Main.Update ()\n");
}

TEST_F(Crash, ScriptExceptionTakesItsTraceback) {
  // Only parses, without reporting, so the raw pieces show. The reason is cut where "stack
  // traceback:" begins and keeps its trailing space, and each bracketed entry of the traceback
  // starts on a new line.
  const auto parsed = CrashManager::ParseMessage(
      game::LogPriority::Error,
      "Unhandled Exception: LuaInterface.LuaScriptException: main.lua:3: oops stack traceback: [C]: in ? [main]: 3",
      std::nullopt);
  EXPECT_EQ(parsed.type, "LuaScriptException");
  EXPECT_EQ(parsed.reason, "main.lua:3: oops ");
  EXPECT_EQ(parsed.stackTrace, "\n[C]: in ? \n[main]: 3");
}

TEST_F(Crash, EngineErrorLinesReachTheReporterThroughTheLogHook) {
  // Nothing here calls OnLogMessage directly; the lines arrive through the hook that init
  // installed in the engine's log. Only the error becomes a report.
  engine::Log::Error("something broke");
  engine::Log::Warning("only a warning");
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "NimboError");
  EXPECT_EQ(reports[0].reason, "something broke");
  // With no trace given, the current one is taken.
  EXPECT_FALSE(reports[0].trace.empty());
  const auto summary = Stub::JournalOf("printLog");
  ASSERT_EQ(summary.size(), 1u);
  // rfind with position 0 matches only at the start, which makes this a prefix test. What follows
  // the row of stars is the current trace and varies, so it is not compared.
  EXPECT_EQ(summary[0].rfind("printLog|6|qusdk_nimbo|ReportException: NimboError something broke\n*********\n", 0), 0u);
}

TEST_F(Crash, NothingIsReportedBeforeInitOrAfterUnregistering) {
  // SetUp has already run init, so this takes the reporter back to its state before init. The
  // early line must be dropped then, not stored for later.
  CrashManager::ResetForTests();
  CrashManager::OnLogMessage("early", "", EngineLogKind::Error);
  EXPECT_TRUE(Reports().empty());
  CrashManager::init();
  CrashManager::unregisterNimboExceptionHandler();
  engine::Log::Error("after unregistering");
  EXPECT_TRUE(Reports().empty());
}

// These cases need neither the library nor an engine, so they run without the fixture.
TEST(CrashText, StackTraceCleaning) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // In the first row even the colon before the line number changes, giving "Foo.cs.12". In the
  // second, the part from "/Assets" on is left as it is and keeps ":12", while the private folders
  // before it are cut away.
  const Case cases[] = {
      {"colons become dots where there is no assets path", "Game.Foo:Bar (at Scripts/Foo.cs:12)",
       "Game.Foo.Bar (at Scripts/Foo.cs.12)\n"},
      {"a line with an assets path keeps it from there on", "Game.Foo:Bar () (at /home/me/Assets/Scripts/Foo.cs:12)",
       "Game.Foo.Bar () (at /Assets/Scripts/Foo.cs:12)\n"},
      {"framework, reporter and constructor lines go",
       "System.Collections.Generic.List`1:Add\nShimEnumerator:Next\nTarnelAgent:Log\nGame.Foo..ctor ()\nGame.Keep:It",
       "Game.Keep.It\n"},
      {"blank lines go and lines are trimmed", "  \n\t Game.A:B  \n\n", "Game.A.B\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CrashManager::CleanStackTrace(c.in), c.out);
  }
}

TEST(CrashText, FramesOfAnException) {
  std::vector<game::StackFrame> frames = {
      {"Game.Tower", "Rise", {{"Int32", "floors"}, {"Boolean", "fast"}}, "C:\\proj\\Assets\\Scripts\\Tower.cs", 42},
      {"Game.Main", "Update", {}, "unknown", 0},
      {"Game.Ui", "Click", {}, "ui/assets/Panel.cs", 7},
  };
  // Backslashes become slashes and the path is cut at its assets folder, which is matched in
  // either case but printed as written. A frame without a usable file gets no "(at ...)" part,
  // though the space after its brackets remains.
  EXPECT_EQ(CrashManager::FormatFrames(frames),
            "Game.Tower.Rise (Int32 floors, Boolean fast) (at /Assets/Scripts/Tower.cs:42)\n"
            "Game.Main.Update () \n"
            "Game.Ui.Click () (at /assets/Panel.cs:7)\n");
}

TEST_F(Crash, ExceptionObjectWithAMessage) {
  const game::ExceptionRecord record{"ArgumentException", "bad argument", {{"Game.A", "B", {}, "", 0}}};
  // The note is added to the reason on a new line after three stars. The frame's trailing space is
  // gone from the reported trace, unlike in the bare output of FormatFrames.
  CrashManager::handleException(&record, "while loading", false);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "ArgumentException");
  EXPECT_EQ(reports[0].reason, "bad argument\n***while loading");
  EXPECT_EQ(reports[0].trace, "Game.A.B ()\n");
}

TEST_F(Crash, OnlyTheGeneralExceptionTypeIsReportedAsUncaught) {
  // The match is on the exact type: a derived exception, a thrown int and a null pointer all pass
  // without a report. Only a plain std::exception, raised further down, produces one.
  CrashManager::OnUncaughtException(std::make_exception_ptr(std::runtime_error("specific")));
  CrashManager::OnUncaughtException(std::make_exception_ptr(42));
  CrashManager::OnUncaughtException(nullptr);
  EXPECT_TRUE(Reports().empty());
  CrashManager::OnUncaughtException(std::make_exception_ptr(std::exception()));
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "exception");
}

}  // namespace
