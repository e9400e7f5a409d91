// The thread id query of Linux, for a browser: the page's main thread is the process's first.
#pragma once

#include_next <sys/syscall.h>

#include <emscripten/threading.h>
#include <pthread.h>
#include <unistd.h>

#ifndef SYS_gettid
#define SYS_gettid 186
static inline long skyperch_web_syscall(long number) {
  if (number != SYS_gettid) return -1;
  return emscripten_is_main_browser_thread() ? getpid() : getpid() + 1 + (long)(pthread_self() & 0xffff);
}
#define syscall(number) skyperch_web_syscall(number)
#endif
