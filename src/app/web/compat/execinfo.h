// WebAssembly has no walkable native stack: crash reports carry no frames in a browser.
#pragma once

static inline int backtrace(void** frames, int size) {
  (void)frames;
  (void)size;
  return 0;
}

static inline char** backtrace_symbols(void* const* frames, int size) {
  (void)frames;
  (void)size;
  return 0;
}
