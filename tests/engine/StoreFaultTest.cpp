// The key-value store under local faults: only SQLite's own damage answers move a file
// aside; a full disk, a read-only folder, a database held by another program or a damaged
// row keep the file and the values, and what cannot be written now is written later.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "support/SqliteFaults.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using testing_support::SqliteFaults;
using Problem = KeyValueStore::Problem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool AnyDamagedBeside(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
  }
  return false;
}

// A store as a player leaves it after some play, closed cleanly.
fs::path SavedGame(const testing_support::TempDir& dir) {
  const fs::path file = dir.path() / "prefs.sqlite";
  KeyValueStore s(file);
  s.SetInt("CurLevel", 57);
  s.SetInt("MyMoney", 123456);
  s.SetString("UnrealUid", "u-1");
  return file;
}

struct FaultCase {
  const char* name;
  SqliteFaults::Fault fault;
  Problem problem;
};

class StoreFault : public ::testing::TestWithParam<FaultCase> {};

// The fault is there at start-up: the save is read and kept, the player plays on and is
// told once; once the fault is gone the unsaved values reach the file.
TEST_P(StoreFault, AtStartUpKeepsTheSaveAndWritesLater) {
  testing_support::TempDir dir;
  const fs::path file = SavedGame(dir);
  const std::string before = Bytes(file);
  SqliteFaults faults;
  faults.Set(GetParam().fault);
  engine::LogCapture log;
  std::vector<Problem> told;
  {
    KeyValueStore s(file);
    s.SetProblemListener([&](Problem p, const std::string&) { told.push_back(p); });
    EXPECT_EQ(s.GetInt("CurLevel"), 57);
    EXPECT_EQ(s.GetInt("MyMoney"), 123456);
    EXPECT_EQ(s.GetString("UnrealUid"), "u-1");
    EXPECT_TRUE(s.movedAside().empty());
    for (int i = 1; i <= 20; ++i) s.SetInt("MyMoney", 123456 + i);
    s.SetInt("CurLevel", 58);
    // A full disk shows at the first write, a read-only folder already at the opening.
    EXPECT_EQ(s.problem(), GetParam().problem);
    EXPECT_EQ(s.GetInt("MyMoney"), 123476);
    EXPECT_EQ(s.unsaved(), 2u);
    EXPECT_FALSE(s.RetryUnsaved());
    EXPECT_EQ(told, std::vector<Problem>{GetParam().problem});
    EXPECT_EQ(log.Count("progress cannot be saved"), 1);
    EXPECT_EQ(Bytes(file), before);
    EXPECT_FALSE(AnyDamagedBeside(dir.path()));

    faults.Set(SqliteFaults::Fault::None);
    EXPECT_TRUE(s.RetryUnsaved());
    EXPECT_EQ(s.problem(), Problem::None);
    EXPECT_EQ(s.unsaved(), 0u);
  }
  KeyValueStore again(file);
  EXPECT_EQ(again.GetInt("MyMoney"), 123476);
  EXPECT_EQ(again.GetInt("CurLevel"), 58);
}

// The fault comes during play: the next change keeps its value in memory, later changes
// are retried with it, and a fault after recovery is told again.
TEST_P(StoreFault, DuringPlayKeepsTheValuesAndTellsAgainAfterRecovery) {
  testing_support::TempDir dir;
  const fs::path file = SavedGame(dir);
  SqliteFaults faults;
  std::vector<Problem> told;
  auto s = std::make_unique<KeyValueStore>(file);
  s->SetProblemListener([&](Problem p, const std::string&) { told.push_back(p); });
  s->SetInt("MyMoney", 1);
  faults.Set(GetParam().fault);
  s->SetInt("MyMoney", 2);
  s->SetString("UnrealUid", "u-2");
  EXPECT_EQ(s->problem(), GetParam().problem);
  EXPECT_EQ(told.size(), 1u);
  faults.Set(SqliteFaults::Fault::None);
  EXPECT_TRUE(s->RetryUnsaved());
  faults.Set(GetParam().fault);
  s->SetInt("MyMoney", 3);
  EXPECT_EQ(told.size(), 2u);
  // Closing makes a last attempt.
  faults.Set(SqliteFaults::Fault::None);
  s.reset();
  KeyValueStore again(file);
  EXPECT_EQ(again.GetInt("MyMoney"), 3);
  EXPECT_EQ(again.GetString("UnrealUid"), "u-2");
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFault,
                         ::testing::Values(FaultCase{"DiskFull", SqliteFaults::Fault::DiskFull, Problem::DiskFull},
                                           FaultCase{"ReadOnly", SqliteFaults::Fault::ReadOnly, Problem::ReadOnly}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StoreFaultReal, AFileSizeLimitActsAsAFullDiskAndKeepsTheSave) {
  // The real kernel answer (EFBIG on every growing write), root or not: in a child, so the
  // limit stays there.
  testing_support::TempDir dir;
  const fs::path file = SavedGame(dir);
  const std::string before = Bytes(file);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{0, 0};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &lim);
    KeyValueStore s(file);
    int code = 0;
    if (s.GetInt("CurLevel") != 57) code |= 1;
    s.SetInt("CurLevel", 58);
    for (int i = 0; i < 50; ++i) s.SetString("Filler" + std::to_string(i), std::string(2000, 'x'));
    if (s.problem() != Problem::DiskFull) code |= 2;
    if (s.GetInt("CurLevel") != 58) code |= 4;
    if (!s.movedAside().empty()) code |= 8;
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: level not read, 2: not seen as a full disk, 4: value lost, 8: moved aside";
  EXPECT_FALSE(AnyDamagedBeside(dir.path()));
  KeyValueStore again(file);
  EXPECT_EQ(again.GetInt("CurLevel"), 57);
  EXPECT_EQ(again.GetInt("MyMoney"), 123456);
}

TEST(StoreFaultReal, AReadOnlyFolderKeepsTheSave) {
  testing_support::TempDir dir;
  const fs::path folder = dir.path() / "data";
  fs::create_directories(folder);
  const fs::path file = folder / "prefs.sqlite";
  {
    KeyValueStore s(file);
    s.SetInt("CurLevel", 57);
  }
  ::chmod(file.c_str(), 0444);
  ::chmod(folder.c_str(), 0555);
  // As root, permissions stop nothing: the SQLite layer stands in for the folder.
  const bool permissionsBite = ::access(folder.c_str(), W_OK) != 0;
  SqliteFaults faults;
  if (!permissionsBite) {
    std::cout << "[ note ] running as root: chmod does not stop writes; the folder is made read-only "
                 "through the SQLite file layer\n";
    faults.Set(SqliteFaults::Fault::ReadOnly);
  }
  {
    KeyValueStore s(file);
    EXPECT_EQ(s.GetInt("CurLevel"), 57);
    s.SetInt("CurLevel", 58);
    EXPECT_EQ(s.problem(), Problem::ReadOnly) << s.problemDetail();
    EXPECT_EQ(s.GetInt("CurLevel"), 58);
    EXPECT_TRUE(s.movedAside().empty());
  }
  ::chmod(folder.c_str(), 0755);
  ::chmod(file.c_str(), 0644);
  faults.Set(SqliteFaults::Fault::None);
  EXPECT_FALSE(AnyDamagedBeside(folder));
  KeyValueStore again(file);
  EXPECT_EQ(again.GetInt("CurLevel"), 57);
}

// Another program holding the database is waited for, not taken for damage.
TEST(StoreFaultReal, ADatabaseHeldByAnotherProgramIsWaitedFor) {
  testing_support::TempDir dir;
  const fs::path file = SavedGame(dir);
  KeyValueStore s(file);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  s.SetInt("MyMoney", 7);  // waits for the other writer
  release.join();
  EXPECT_EQ(s.problem(), Problem::None);
  EXPECT_EQ(s.unsaved(), 0u);

  // Held past the wait: kept in memory, told as busy, written once the other lets go.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  s.SetInt("MyMoney", 8);
  EXPECT_EQ(s.problem(), Problem::Busy);
  EXPECT_EQ(s.GetInt("MyMoney"), 8);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(s.RetryUnsaved());
  EXPECT_TRUE(s.movedAside().empty());
  KeyValueStore again(file);
  EXPECT_EQ(again.GetInt("MyMoney"), 8);
}

// A store is only moved aside on SQLite's damage answers.
TEST(StoreFaultReal, DamageIsOnlyWhatSqliteCallsCorruptOrNotADatabase) {
  testing_support::TempDir dir;
  const fs::path file = SavedGame(dir);
  // Overwrite the header's page size and a page in the middle: a damaged file.
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(16);
    f.write("\x00\x03", 2);
  }
  KeyValueStore s(file);
  EXPECT_FALSE(s.movedAside().empty());
  EXPECT_EQ(s.problem(), Problem::None);
}

// Rows the game never writes: skipped with a log line, the rest read.
TEST(StoreRows, RowsOfTheWrongShapeAreSkippedAndHugeNumbersReadAsMinusOne) {
  testing_support::TempDir dir;
  const fs::path file = SavedGame(dir);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql =
        "INSERT INTO kv VALUES (NULL, 0, 5, '');"
        "INSERT INTO kv VALUES ('BadKind', 7, 5, '');"
        "INSERT INTO kv VALUES ('RealNum', 0, 2.5, '');"
        "INSERT INTO kv VALUES ('TextNum', 0, 'many', '');"
        "INSERT INTO kv VALUES ('BlobText', 1, 0, X'00');"
        "INSERT INTO kv VALUES ('Huge', 0, 9999999999, '');"
        "INSERT INTO kv VALUES ('Tiny', 0, -9999999999, '');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  engine::LogCapture log;
  KeyValueStore s(file);
  EXPECT_EQ(s.skippedRows(), 5);
  EXPECT_EQ(log.Count("skipped a stored row of the wrong shape"), 5);
  EXPECT_TRUE(log.Contains("(no key)"));
  EXPECT_EQ(s.GetInt("CurLevel"), 57);
  EXPECT_EQ(s.GetString("UnrealUid"), "u-1");
  EXPECT_FALSE(s.HasKey("BlobText"));
  EXPECT_FALSE(s.HasKey("TextNum"));
  EXPECT_EQ(s.GetInt("Huge"), -1);
  EXPECT_EQ(s.GetInt("Tiny"), -1);
  EXPECT_TRUE(log.Contains("beyond the 32-bit range"));
  EXPECT_TRUE(s.movedAside().empty());
  s.SetInt("MyMoney", 9);
  EXPECT_EQ(s.problem(), Problem::None);
}

// A batch is one transaction: a kill before its end leaves none of it, after it all.
TEST(StoreBatch, AKilledBatchLeavesAllOrNothing) {
  testing_support::TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  for (int round = 0; round < 40; ++round) {
    fs::remove(file);
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KeyValueStore s(file);
      for (;;) {
        KeyValueStore::Batch batch(s);
        const int n = s.GetInt("A") + 1;
        for (const char* k : {"A", "B", "C", "D", "E"}) s.SetInt(k, n);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + 500 * round));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    KeyValueStore s(file);
    const int a = s.GetInt("A");
    for (const char* k : {"B", "C", "D", "E"}) ASSERT_EQ(s.GetInt(k), a) << "round " << round << " key " << k;
  }
}

}  // namespace
