/* Preloaded into the game by the kill-sweep tests: counts every write point (write, pwrite,
 * fsync, fdatasync, ftruncate, and the unlink or rename) on files whose path holds
 * SKYPERCH_KILL_MATCH, and kills the process with SIGKILL just before point number
 * SKYPERCH_KILL_AT. At a normal exit the count goes to SKYPERCH_KILL_COUNT (a file). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

/* Each function below stands in for the libc call of its name: it looks up the real one, checks
   whether the file is one being watched, passes through Point, and only then makes the real call.
   A kill therefore leaves that operation undone and all earlier ones done. The counter is the only
   state they share; the settings are read from the environment. */
static long g_count = 0;

static int PathMatches(const char* path) {
  const char* match = getenv("SKYPERCH_KILL_MATCH");
  /* strstr finds an empty string in every path, so an empty setting must match nothing. A
     substring test also takes in sibling files such as prefs.sqlite-wal. */
  return path && match && *match && strstr(path, match) != NULL;
}

static int FdMatches(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  /* readlink adds no terminator, so one byte is held back for it. A descriptor that cannot be
     resolved counts as no match. */
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return PathMatches(path);
}

static void Point(void) {
  const long n = __atomic_add_fetch(&g_count, 1, __ATOMIC_SEQ_CST);
  const char* at = getenv("SKYPERCH_KILL_AT");
  /* Counting starts at 1, so a setting of 0 kills nothing and only counts. With 3, two operations
     complete and the third never happens. */
  if (at && atol(at) == n) raise(SIGKILL);
}

typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef int (*FdFn)(int);
typedef int (*TruncFn)(int, off_t);
typedef int (*PathFn)(const char*);
typedef int (*RenameFn)(const char*, const char*);

/* RTLD_NEXT skips this library; a plain lookup could find the wrapper itself and recurse. The
   static keeps the pointer for later calls. */
#define REAL(name, type)   \
  static type real_##name; \
  if (!real_##name) real_##name = (type)dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buf, size_t n) {
  REAL(write, WriteFn);
  if (FdMatches(fd)) Point();
  return real_write(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  REAL(pwrite, PwriteFn);
  if (FdMatches(fd)) Point();
  return real_pwrite(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off) {
  REAL(pwrite64, PwriteFn);
  if (FdMatches(fd)) Point();
  return real_pwrite64(fd, buf, n, off);
}

int fsync(int fd) {
  REAL(fsync, FdFn);
  if (FdMatches(fd)) Point();
  return real_fsync(fd);
}

int fdatasync(int fd) {
  REAL(fdatasync, FdFn);
  if (FdMatches(fd)) Point();
  return real_fdatasync(fd);
}

int ftruncate(int fd, off_t len) {
  REAL(ftruncate, TruncFn);
  if (FdMatches(fd)) Point();
  return real_ftruncate(fd, len);
}

int ftruncate64(int fd, off_t len) {
  REAL(ftruncate64, TruncFn);
  if (FdMatches(fd)) Point();
  return real_ftruncate64(fd, len);
}

int unlink(const char* path) {
  REAL(unlink, PathFn);
  if (PathMatches(path)) Point();
  return real_unlink(path);
}

int rename(const char* from, const char* to) {
  REAL(rename, RenameFn);
  /* A rename is one point even when both names match. */
  if (PathMatches(from) || PathMatches(to)) Point();
  return real_rename(from, to);
}

__attribute__((destructor)) static void ReportCount(void) {
  const char* out = getenv("SKYPERCH_KILL_COUNT");
  if (!out || !*out) return;
  FILE* f = fopen(out, "w");
  if (!f) return;
  fprintf(f, "%ld\n", g_count);
  fclose(f);
}
