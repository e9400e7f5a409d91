#!/usr/bin/env bash
# Configures a build preset. A build folder made with another generator (the presets once
# used Makefiles) is configured afresh instead of failing on the mismatch. Further arguments
# go to cmake (e.g. -DSKYPERCH_TESTS=OFF).
#   tools/configure.sh PRESET [CMAKE ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."

preset="$1"
shift
cache="build/$preset/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then
  rm -rf "build/$preset/CMakeCache.txt" "build/$preset/CMakeFiles"
fi
cmake --preset "$preset" "$@" >/dev/null
