// The data folder's guards: one holder of the folder lock at a time (released when its
// holder goes), and a store that never opens a save that is not a plain file of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/store/FolderLock.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/PlainFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::FolderLock;
using engine::KeyValueStore;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// notices a lost file.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FolderLock, OneHolderAtATimeAndFreedWhenItGoes) {
  testing_support::TempDir dir;
  {
    const FolderLock first(dir.path());
    ASSERT_TRUE(first.held()) << first.error();
    // The second attempt comes from the same process and must still be refused. Locks that belong
    // to a whole process, such as POSIX record locks, would let it through.
    const FolderLock second(dir.path());
    EXPECT_EQ(second.state(), FolderLock::State::InUse);
    EXPECT_EQ(second.holder(), static_cast<long>(::getpid()));
  }
  const FolderLock again(dir.path());
  EXPECT_TRUE(again.held()) << "the lock outlived its holder";
}

TEST(FolderLock, AKilledHolderLeavesTheFolderFree) {
  testing_support::TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  // The child stays in this branch until it is killed, so it never runs the rest of the test or
  // the destructor of its copy of dir.
  if (child == 0) {
    const FolderLock lock(dir.path());
    // The byte is sent only after the lock attempt, so once the parent has read 'y' the lock is
    // known to be held.
    const char c = lock.held() ? 'y' : 'n';
    [[maybe_unused]] const auto n = ::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  {
    const FolderLock whileAlive(dir.path());
    EXPECT_EQ(whileAlive.state(), FolderLock::State::InUse);
    EXPECT_EQ(whileAlive.holder(), static_cast<long>(child));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL runs no destructors, so the release has to come from the system closing the child's
  // files. The waitpid above makes sure the child is gone before this attempt.
  EXPECT_TRUE(FolderLock(dir.path()).held());
}

TEST(FolderLock, ALinkOrFifoInPlaceOfTheLockFileIsNotUsed) {
  testing_support::TempDir dir;
  const fs::path outside = dir.path() / "outside";
  // Known text, so that truncating or writing through the link would show.
  std::ofstream(outside) << "keep";
  fs::create_directories(dir.path() / "a");
  fs::create_symlink(outside, dir.path() / "a" / "skyperch.lock");
  EXPECT_EQ(FolderLock(dir.path() / "a").state(), FolderLock::State::Failed);
  EXPECT_EQ(Bytes(outside), "keep");
  fs::create_directories(dir.path() / "b");
  // Opening a FIFO can wait for its other end; the lock has to report Failed instead of hanging.
  ASSERT_EQ(::mkfifo((dir.path() / "b" / "skyperch.lock").c_str(), 0644), 0);
  EXPECT_EQ(FolderLock(dir.path() / "b").state(), FolderLock::State::Failed);
}

// What stands where the save (or one of its side files) belongs.
enum class Stand { Symlink, Fifo, Folder };
// The file is the name inside the save folder where the intruder is put; it may be the save or one
// of the files SQLite keeps beside it.
struct Intruder {
  const char* name;
  const char* file;
  Stand stand;
};
// Shown by name in the test list.
void PrintTo(const Intruder& c, std::ostream* os) { *os << c.name; }

class StoreRefuses : public ::testing::TestWithParam<Intruder> {};

TEST_P(StoreRefuses, ANonPlainSaveIsNeverOpenedNorWrittenThrough) {
  testing_support::TempDir dir;
  const fs::path save = dir.path() / "prefs.sqlite";
  // The store is always given the save's own path, while the intruder may stand at a side file's
  // name. In those cases no save exists, so the side file alone must cause the refusal.
  const fs::path at = dir.path() / GetParam().file;
  const fs::path target = dir.path() / "elsewhere";
  switch (GetParam().stand) {
    case Stand::Symlink:
      // The target must exist: a dangling link would leave no content to compare at the end.
      std::ofstream(target) << "not the game's";
      fs::create_symlink(target, at);
      break;
    case Stand::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); break;
    case Stand::Folder: fs::create_directories(at); break;
  }
  EXPECT_TRUE(engine::NotAPlainFile(at));
  // A FIFO would block this open forever: the test binary's time-out catches a hang.
  KeyValueStore store(save);
  EXPECT_NE(store.problem(), KeyValueStore::Problem::None);
  // The detail has to name the entry at fault, such as prefs.sqlite-wal, and not just the save.
  EXPECT_NE(store.problemDetail().find(at.filename().string()), std::string::npos) << store.problemDetail();
  store.SetInt("MyMoney", 777);
  EXPECT_EQ(store.GetInt("MyMoney"), 777) << "values are kept in memory";
  // The intruder is still in place, so a retry must fail too, and the check below then covers both
  // the set and the retry.
  EXPECT_FALSE(store.RetryUnsaved());
  if (GetParam().stand == Stand::Symlink) {
    EXPECT_EQ(Bytes(target), "not the game's");
  }
}

INSTANTIATE_TEST_SUITE_P(Intruders, StoreRefuses,
                         ::testing::Values(Intruder{"SaveIsALink", "prefs.sqlite", Stand::Symlink},
                                           Intruder{"SaveIsAFifo", "prefs.sqlite", Stand::Fifo},
                                           Intruder{"SaveIsAFolder", "prefs.sqlite", Stand::Folder},
                                           Intruder{"JournalIsALink", "prefs.sqlite-wal", Stand::Symlink},
                                           Intruder{"SharedMemoryIsAFifo", "prefs.sqlite-shm", Stand::Fifo}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PlainFile, MissingAndRegularFilesPass) {
  testing_support::TempDir dir;
  // A missing file has to pass, or a first start could never create its save.
  EXPECT_FALSE(engine::NotAPlainFile(dir.path() / "missing"));
  std::ofstream(dir.path() / "plain") << "x";
  EXPECT_FALSE(engine::NotAPlainFile(dir.path() / "plain"));
}

}  // namespace
