// The stores the server tests and benchmarks run against. SKYPERCH_TEST_STORE=postgresql runs
// them on a PostgreSQL cluster started from the system's PostgreSQL binaries, listening only
// on a unix socket in its folder, as an unprivileged user ("nobody" when the process runs as
// root, since PostgreSQL refuses root); each test gets a database of its own.
// Under ctest one cluster serves the whole run: a fixture starts it in the build folder and
// SKYPERCH_TEST_POSTGRES names that folder. Run by hand, a test process starts its own in a
// temporary folder, which stops when the process ends (a watchdog stops it too when the
// process is killed).
#pragma once

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace teststores {

inline bool UsePostgres() {
  const char* v = std::getenv("SKYPERCH_TEST_STORE");
  return v && std::string(v) == "postgresql";
}

// The folder of initdb and pg_ctl, preferring version 15; empty when none is installed.
inline std::filesystem::path PostgresBinaries() {
  namespace fs = std::filesystem;
  const fs::path preferred = "/usr/lib/postgresql/15/bin";
  if (fs::exists(preferred / "initdb") && fs::exists(preferred / "pg_ctl")) return preferred;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = e.path() / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl")) return bin;
  }
  return {};
}

class TempPostgres {
 public:
  // Null with why when the binaries are missing or the cluster does not start.
  // The tests' cluster skips flushing to disk; the durable one (for the benchmarks) waits for
  // every commit to reach the disk, as a production server does.
  static TempPostgres* Shared(std::string& why, bool durable = false) {
    static std::mutex mutex;
    static std::unique_ptr<TempPostgres> shared[2];
    static std::string failure[2];
    std::lock_guard lock(mutex);
    const int kind = durable ? 1 : 0;
    if (!shared[kind] && failure[kind].empty()) {
      const char* run = durable ? nullptr : std::getenv("SKYPERCH_TEST_POSTGRES");
      if (run && *run) {
        shared[kind] = Attach(run, failure[kind]);
      } else {
        shared[kind] = Private(failure[kind], durable);
      }
    }
    why = failure[kind];
    return shared[kind].get();
  }

  // A cluster of the caller's alone, for tests that stop or break the database server.
  static std::unique_ptr<TempPostgres> Private(std::string& why, bool durable = false) {
    auto pg = std::unique_ptr<TempPostgres>(new TempPostgres());
    pg->durable_ = durable;
    if (!pg->Start(why, {}, ::getpid())) return nullptr;
    return pg;
  }

  // Starts the run's cluster in folder (emptied first; a cluster a killed run left there is
  // stopped), for as long as process watched lives or until StopIn. It outlives the object.
  static bool StartIn(const std::filesystem::path& folder, pid_t watched, std::string& why) {
    StopIn(folder);
    TempPostgres pg;
    if (!pg.Start(why, folder, watched)) return false;
    pg.owned_ = false;
    // StopIn ends the watchdog first: it would otherwise empty the folder under a next run.
    std::FILE* f = std::fopen((pg.dir_ / "watchdog.pid").c_str(), "w");
    if (f) {
      std::fprintf(f, "%ld\n", static_cast<long>(pg.watchdog_));
      std::fclose(f);
    }
    return true;
  }
  static void StopIn(const std::filesystem::path& folder) {
    if (std::FILE* f = std::fopen((folder / "watchdog.pid").c_str(), "r")) {
      long watchdog = 0;
      if (std::fscanf(f, "%ld", &watchdog) == 1 && watchdog > 0) ::kill(static_cast<pid_t>(-watchdog), SIGKILL);
      std::fclose(f);
    }
    TempPostgres pg;
    pg.bin_ = PostgresBinaries();
    pg.dir_ = folder;
    pg.Owner();
    if (!pg.bin_.empty() && std::filesystem::exists(folder / "data" / "postmaster.pid")) pg.Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  ~TempPostgres() {
    if (!owned_) return;
    if (started_) Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A new empty database, as the address a store opens.
  std::string NewDatabase() {
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
    PGconn* c = PQconnectdb(Address("postgres").c_str());
    if (PQstatus(c) == CONNECTION_OK) PQclear(PQexec(c, ("CREATE DATABASE " + name).c_str()));
    PQfinish(c);
    return Address(name);
  }
  std::string Address(const std::string& database) const {
    return "postgresql://skyperch@/" + database + "?host=" + dir_.string();
  }

  // Runs one statement as the cluster's owner on its maintenance database; false on failure.
  bool Admin(const std::string& sql) const {
    PGconn* c = PQconnectdb(Address("postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    PQfinish(c);
    return ok;
  }

  // Stops (or lets go on) every process of the cluster, as a frozen database server would
  // be; false when the cluster's processes cannot be found.
  bool Freeze(bool frozen) const {
    std::FILE* f = std::fopen((dir_ / "data" / "postmaster.pid").c_str(), "r");
    if (!f) return false;
    long postmaster = 0;
    const bool read = std::fscanf(f, "%ld", &postmaster) == 1;
    std::fclose(f);
    if (!read || postmaster <= 0) return false;
    std::vector<long> pids = {postmaster};
    std::error_code ec;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator("/proc", ec)) {
      std::FILE* st = std::fopen((e.path() / "stat").c_str(), "r");
      if (!st) continue;
      long pid = 0, parent = 0;
      char state = 0;
      // pid (name) state ppid: the name holds no spaces for PostgreSQL's processes.
      if (std::fscanf(st, "%ld %*s %c %ld", &pid, &state, &parent) == 3 && parent == postmaster) pids.push_back(pid);
      std::fclose(st);
    }
    for (const long pid : pids) ::kill(static_cast<pid_t>(pid), frozen ? SIGSTOP : SIGCONT);
    return true;
  }

 private:
  TempPostgres() = default;

  // The run's cluster, started by its fixture; not stopped by this process.
  static std::unique_ptr<TempPostgres> Attach(const std::filesystem::path& folder, std::string& why) {
    auto pg = std::unique_ptr<TempPostgres>(new TempPostgres());
    pg->bin_ = PostgresBinaries();
    pg->dir_ = folder;
    pg->owned_ = false;
    pg->Owner();
    if (pg->bin_.empty()) {
      why = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; tools/install-deps.sh adds it)";
      return nullptr;
    }
    if (!pg->Admin("SELECT 1")) {
      why = "the run's PostgreSQL cluster in " + folder.string() +
            " does not answer (SKYPERCH_TEST_POSTGRES is set by ctest's postgresql.cluster fixture)";
      return nullptr;
    }
    return pg;
  }

  // The user the cluster runs as: nobody when this process is root. False when there is none.
  bool Owner() {
    if (::geteuid() != 0) return true;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return false;
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
    return true;
  }

  void Stop() const { Run({(bin_ / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-m", "immediate", "-w", "stop"}); }

  // folder: where the cluster lives (empty: a new temporary folder). watched: the process
  // whose end stops it.
  bool Start(std::string& why, const std::filesystem::path& folder, pid_t watched) {
    namespace fs = std::filesystem;
    bin_ = PostgresBinaries();
    if (bin_.empty()) {
      why = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; tools/install-deps.sh adds it)";
      return false;
    }
    if (folder.empty()) {
      std::string pattern = (fs::temp_directory_path() / "skyperch-pg-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) {
        why = "cannot make a temporary folder";
        return false;
      }
      dir_ = pattern;
    } else {
      std::error_code ec;
      fs::create_directories(folder, ec);
      dir_ = fs::absolute(folder, ec);
      ::chmod(dir_.c_str(), 0700);
    }
    // A unix socket's path has room for about 100 bytes.
    if ((dir_ / ".s.PGSQL.5432").string().size() > 100) {
      why = "the folder's path is too long for PostgreSQL's socket: " + dir_.string();
      return false;
    }
    if (!Owner()) {
      why = "running as root and there is no user nobody to run PostgreSQL as";
      return false;
    }
    if (::geteuid() == 0 && ::chown(dir_.c_str(), uid_, gid_) != 0) {
      why = "cannot hand the folder to nobody";
      return false;
    }
    const std::string data = (dir_ / "data").string();
    if (Run({(bin_ / "initdb").string(), "-D", data, "-U", "skyperch", "-A", "trust", "-E", "UTF8", "--locale=C",
             "--no-sync"}) != 0) {
      why = "initdb failed";
      return false;
    }
    // Only a unix socket in the folder: no port to collide with, nothing reachable from outside.
    // Room for a whole ctest run's tests at once, each with its pool.
    const std::string options = "-k " + dir_.string() + " -c listen_addresses= -c max_connections=" +
                                (folder.empty() ? "300" : "600") +
                                (durable_ ? "" : " -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
    if (Run({(bin_ / "pg_ctl").string(), "-D", data, "-o", options, "-l", (dir_ / "log").string(), "-w", "start"}) != 0) {
      why = "pg_ctl start failed (see " + (dir_ / "log").string() + ")";
      return false;
    }
    started_ = true;
    Watch(data, watched);
    return true;
  }

  // Stops the cluster once the watched process is gone, however it ended.
  void Watch(const std::string& data, pid_t watched) {
    const std::string script = "while kill -0 " + std::to_string(watched) +
                               " 2>/dev/null; do sleep 0.5; done; " + DropTo() + (bin_ / "pg_ctl").string() +
                               " -D " + data + " -m immediate -w stop >/dev/null 2>&1; rm -rf " + dir_.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      // Holding the caller's output open would keep a test runner waiting for its end.
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
      }
      ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    watchdog_ = pid;
  }

  std::string DropTo() const {
    if (::geteuid() != 0) return "";
    return "setpriv --reuid=" + std::to_string(uid_) + " --regid=" + std::to_string(gid_) + " --clear-groups ";
  }

  // Runs a program (as nobody when root) with its output discarded; its exit code.
  int Run(std::vector<std::string> args) const {
    if (::geteuid() == 0) {
      args.insert(args.begin(), {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                                 "--clear-groups"});
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      // No tty or test output for the server's own lines.
      const int null = ::open("/dev/null", 1);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path bin_, dir_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool started_ = false;
  bool owned_ = true;  // stopped and removed with this object
  pid_t watchdog_ = -1;
  bool durable_ = false;
  std::atomic<int> databases_{0};
};

// Why the PostgreSQL run of a test cannot happen here (the binaries are missing), or empty.
inline std::string MissingPostgres() {
  if (!UsePostgres() || !PostgresBinaries().empty()) return {};
  return "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; tools/install-deps.sh adds it)";
}

// A fresh store for one test: "" (SQLite in memory) or a new PostgreSQL database's address.
// Sets why and returns nullopt when PostgreSQL is asked for but cannot be had.
inline std::optional<std::string> FreshLocation(std::string& why) {
  if (!UsePostgres()) return std::string();
  TempPostgres* pg = TempPostgres::Shared(why);
  if (!pg) return std::nullopt;
  return pg->NewDatabase();
}

}  // namespace teststores
