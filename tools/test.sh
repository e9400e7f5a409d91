#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs every test.
#   tools/test.sh            release build + all tests
#   tools/test.sh asan|tsan  the same under a sanitizer preset
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-release}"
# As many tests (and build jobs) at once as the machine has cores; CTEST_PARALLEL_LEVEL, when
# set, says otherwise. nproc counts only the cores this process may use (taskset, a CI limit).
jobs="${CTEST_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"

bash tools/install-deps.sh test
# tools/run.sh may have configured the release tree without the tests and benchmarks (the
# sanitizer presets leave the benchmarks out themselves). Here a warning fails the build.
options=(-DSKYPERCH_TESTS=ON -DSKYPERCH_WERROR=ON)
case "$preset" in release | debug) options+=(-DSKYPERCH_BENCH=ON) ;; esac
bash tools/configure.sh "$preset" "${options[@]}"
cmake --build --preset "$preset" -j "$jobs"

# The browser build and its test driver, where the toolchain and the browser are (the
# libraries are built once into build/web-deps and kept).
if [ "$preset" = release ] && command -v emcc >/dev/null && command -v chromium >/dev/null; then
  WEB_JOBS="$jobs" SKYPERCH_WERROR=ON bash tools/web.sh
  (cd tests/web && npm ci --no-audit --no-fund --silent)
fi

# Windowed tests want a display; give them a virtual one when there is none.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" ctest --preset "$preset" -j "$jobs" --timeout 600
