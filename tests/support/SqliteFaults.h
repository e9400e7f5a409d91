// Faults injected under SQLite, for tests that must run the same as root or not and on a
// plain CI machine: a file layer (VFS) over the real one that, while a fault is on, answers
// writes as a full disk would, or opens every file as a read-only folder would. Installed
// as the default layer for the life of the object.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace testing_support {

class SqliteFaults {
 public:
  enum class Fault { None, DiskFull, ReadOnly };

  SqliteFaults() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "skyperch-faults";
    vfs_.szOsFile = real_->szOsFile + static_cast<int>(sizeof(Wrapper) - sizeof(sqlite3_file));
    vfs_.xOpen = &Open;
    vfs_.xGetLastError = &LastError;
    vfs_.xDelete = &Delete;
    self_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SqliteFaults() {
    sqlite3_vfs_unregister(&vfs_);
    self_ = nullptr;
  }
  SqliteFaults(const SqliteFaults&) = delete;
  SqliteFaults& operator=(const SqliteFaults&) = delete;

  void Set(Fault f) { fault_ = f; }
  // Writes refused while the fault was on.
  int refused() const { return refused_; }

 private:
  // Our methods first, the real file's state right after.
  struct Wrapper {
    sqlite3_file base;
    const sqlite3_io_methods* realMethods;
    sqlite3_file real;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return &reinterpret_cast<Wrapper*>(f)->real; }
  static const sqlite3_io_methods* RealMethods(sqlite3_file* f) { return reinterpret_cast<Wrapper*>(f)->realMethods; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* w = reinterpret_cast<Wrapper*>(file);
    std::memset(w, 0, sizeof(Wrapper));
    if (self_->fault_ == Fault::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
      // What the real layer does when open() answers EACCES: read-only, or no file at all.
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
      self_->lastErrno_ = EACCES;
    }
    const int rc = self_->real_->xOpen(self_->real_, name, &w->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    w->realMethods = w->real.pMethods;
    static const sqlite3_io_methods methods = MakeMethods();
    w->base.pMethods = &methods;
    return SQLITE_OK;
  }
  static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (self_->fault_ == Fault::ReadOnly) return SQLITE_IOERR_DELETE;
    return self_->real_->xDelete(self_->real_, name, syncDir);
  }
  static int LastError(sqlite3_vfs*, int, char*) { return self_->fault_ == Fault::None ? 0 : self_->lastErrno_; }

  static sqlite3_io_methods MakeMethods() {
    sqlite3_io_methods m{};
    m.iVersion = 2;
    m.xClose = [](sqlite3_file* f) {
      const int rc = RealMethods(f)->xClose(Real(f));
      return rc;
    };
    m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return RealMethods(f)->xRead(Real(f), p, n, off); };
    m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
      if (self_->fault_ == Fault::DiskFull) {
        ++self_->refused_;
        self_->lastErrno_ = ENOSPC;
        return SQLITE_FULL;
      }
      if (self_->fault_ == Fault::ReadOnly) {
        ++self_->refused_;
        return SQLITE_READONLY;
      }
      return RealMethods(f)->xWrite(Real(f), p, n, off);
    };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      if (self_->fault_ != Fault::None) return SQLITE_IOERR_TRUNCATE;
      return RealMethods(f)->xTruncate(Real(f), size);
    };
    m.xSync = [](sqlite3_file* f, int flags) { return RealMethods(f)->xSync(Real(f), flags); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return RealMethods(f)->xFileSize(Real(f), size); };
    m.xLock = [](sqlite3_file* f, int l) { return RealMethods(f)->xLock(Real(f), l); };
    m.xUnlock = [](sqlite3_file* f, int l) { return RealMethods(f)->xUnlock(Real(f), l); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* out) { return RealMethods(f)->xCheckReservedLock(Real(f), out); };
    m.xFileControl = [](sqlite3_file* f, int op, void* arg) { return RealMethods(f)->xFileControl(Real(f), op, arg); };
    m.xSectorSize = [](sqlite3_file* f) { return RealMethods(f)->xSectorSize(Real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return RealMethods(f)->xDeviceCharacteristics(Real(f)); };
    m.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend, void volatile** pp) {
      return RealMethods(f)->xShmMap(Real(f), pg, sz, extend, pp);
    };
    m.xShmLock = [](sqlite3_file* f, int off, int n, int flags) { return RealMethods(f)->xShmLock(Real(f), off, n, flags); };
    m.xShmBarrier = [](sqlite3_file* f) { RealMethods(f)->xShmBarrier(Real(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int del) { return RealMethods(f)->xShmUnmap(Real(f), del); };
    return m;
  }

  static inline SqliteFaults* self_ = nullptr;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::atomic<Fault> fault_{Fault::None};
  std::atomic<int> refused_{0};
  int lastErrno_ = 0;
};

}  // namespace testing_support
