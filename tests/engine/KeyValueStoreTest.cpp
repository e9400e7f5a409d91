// The key-value store: values by kind, write-through durability, damaged files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "support/SqliteFaults.h"
#include "support/TempDir.h"

namespace {

using engine::KeyValueStore;

TEST(KeyValueStore, UnwrittenKeysReadAsZeroOrEmpty) {
  KeyValueStore s({});
  EXPECT_EQ(s.GetInt("MyMoney"), 0);
  EXPECT_EQ(s.GetString("UnrealUid"), "");
  EXPECT_FALSE(s.HasKey("MyMoney"));
  s.SetString("Name", "砖工");
  EXPECT_EQ(s.GetInt("Name"), 0);  // a text key does not read as a number
  EXPECT_EQ(s.GetString("Name"), "砖工");
}

TEST(KeyValueStore, ValuesSurviveReopening) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite";
  {
    KeyValueStore s(file);
    s.SetInt("MyMoney", 500);
    s.SetInt("MyMoney", 750);
    s.SetString("UnrealUid", "abc-123");
    s.SetInt("Gone", 1);
    s.DeleteKey("Gone");
  }
  KeyValueStore s(file);
  EXPECT_EQ(s.GetInt("MyMoney"), 750);
  EXPECT_EQ(s.GetString("UnrealUid"), "abc-123");
  EXPECT_FALSE(s.HasKey("Gone"));
}

// A killed process loses nothing even without synchronous writes (the system still holds
// the pages), so the settings that survive a power cut are checked on the store's own
// connection: the write-ahead journal, and synchronous NORMAL or stricter.
TEST(KeyValueStore, ItsConnectionKeepsTheDurableSettings) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite";
  for (int open = 0; open < 2; ++open) {  // a new file, then the same file reopened
    KeyValueStore s(file);
    s.SetInt("MyMoney", 500);
    const KeyValueStore::Durability d = s.durability();
    EXPECT_EQ(d.journalMode, "wal") << "open " << open;
    EXPECT_GE(d.synchronous, 1) << "open " << open;
  }
  EXPECT_EQ(KeyValueStore({}).durability().synchronous, -1);
}

TEST(KeyValueStore, AKilledWriterLosesNothingItHadSet) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    KeyValueStore s(file);
    for (int i = 1;; ++i) {
      s.SetInt("Counter", i);
      s.SetString("Text", std::to_string(i));
      // Report only after Set returned: everything reported must be on disk.
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  close(fds[1]);
  int last = 0, got = 0;
  while (last < 300 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  while (read(fds[0], &got, sizeof got) == sizeof got) last = got;  // drain what was reported before the kill
  close(fds[0]);
  ASSERT_GE(last, 300);
  KeyValueStore s(file);
  EXPECT_GE(s.GetInt("Counter"), last);
  EXPECT_GE(std::stoi(s.GetString("Text")), last);
}

TEST(KeyValueStore, ADamagedDatabaseIsMovedAsideAndTheStoreStartsEmpty) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite";
  std::ofstream(file) << "this is not a database, just some bytes that look nothing like one";
  engine::LogCapture log;
  KeyValueStore s(file);
  EXPECT_FALSE(s.movedAside().empty());
  EXPECT_TRUE(std::filesystem::exists(s.movedAside()));
  EXPECT_TRUE(log.Contains("moved aside"));
  EXPECT_EQ(s.GetInt("MyBest"), 0);
  s.SetInt("MyBest", 1);
  KeyValueStore again(file);
  EXPECT_EQ(again.GetInt("MyBest"), 1);
  EXPECT_TRUE(again.movedAside().empty());
}

// A discarded batch leaves the values, the journal and what is unsaved as they were when it
// began, whether a file is open to read them back from or not.
struct DiscardCase {
  const char* name;
  bool file;
  bool readOnly;  // the file cannot be opened for writing: no database is open
};
void PrintTo(const DiscardCase& c, std::ostream* os) { *os << c.name; }

class StoreDiscard : public ::testing::TestWithParam<DiscardCase> {};

TEST_P(StoreDiscard, GivesBackTheValuesFromBeforeTheBatch) {
  const DiscardCase& c = GetParam();
  testing_support::TempDir dir;
  const auto file = dir.path() / "prefs.sqlite";
  if (c.file) {
    KeyValueStore saved(file);
    saved.SetInt("MyMoney", 100);
    saved.SetString("Name", "砖工");
    saved.JournalAppend("msg", "first");
  }
  testing_support::SqliteFaults faults;
  if (c.readOnly) faults.Set(testing_support::SqliteFaults::Fault::ReadOnly);
  KeyValueStore s(c.file ? file : std::filesystem::path());
  if (!c.file) {
    s.SetInt("MyMoney", 100);
    s.SetString("Name", "砖工");
    s.JournalAppend("msg", "first");
  }
  // Unsaved before the batch (read-only: it stays unsaved after the discard).
  s.SetInt("CurLevel", 7);
  const std::size_t unsavedBefore = s.unsaved();

  for (const bool wipe : {false, true}) {
    s.BeginBatch();
    if (wipe) {
      s.DeleteAll();
    } else {
      s.SetInt("MyMoney", 999);
      s.SetString("Fresh", "new");
      s.DeleteKey("Name");
      s.JournalAppend("msg", "second");
    }
    s.DiscardBatch();
    EXPECT_EQ(s.GetInt("MyMoney"), 100) << (wipe ? "after DeleteAll" : "after changes");
    EXPECT_EQ(s.GetString("Name"), "砖工");
    EXPECT_EQ(s.GetInt("CurLevel"), 7);
    EXPECT_FALSE(s.HasKey("Fresh"));
    ASSERT_EQ(s.Journal("msg").size(), 1u);
    EXPECT_EQ(s.Journal("msg")[0].text, "first");
    EXPECT_EQ(s.unsaved(), unsavedBefore);
  }
  // A journal number is never given twice, discarded or not.
  EXPECT_GT(s.JournalAppend("msg", "third"), s.Journal("msg")[0].seq + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreDiscard,
                         ::testing::Values(DiscardCase{"InMemory", false, false}, DiscardCase{"OnFile", true, false},
                                           DiscardCase{"FileNotWritable", true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
