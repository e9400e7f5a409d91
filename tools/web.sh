#!/usr/bin/env bash
# Builds the game for browsers (WebAssembly + WebGL2) with Debian's emscripten:
#   tools/web.sh            -> build/web/ (index.html, skyperch.js/.wasm/.data, service worker, ...)
# The libraries the game links (SDL2, FreeType, SDL2_ttf, zlib, libpng, libzip, SQLite, MD5)
# are built from Debian's source packages into build/web-deps/ once and kept there; a later
# run rebuilds only the game. Nothing else is downloaded.
#   WEB_JOBS=N     parallel jobs (default: all cores)
#   WEB_BUILD=dir  the game's own build tree (default build/web-build)
#   SKYPERCH_WERROR=ON  compiler warnings in the game's own code fail the build (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs="${WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
deps="$root/build/web-deps"
prefix="$deps/prefix"
gamebuild="${WEB_BUILD:-$root/build/web-build}"
out="$root/build/web"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

bash tools/install-deps.sh web
command -v emcc >/dev/null || { echo "web.sh: emcc not found (Debian package emscripten)" >&2; exit 1; }

# No threads: a page can start them only when cross-origin isolated, which needs a secure
# context (https or localhost), so a phone on the LAN over plain http could not play. The
# game's own threads (the store's writer, the desktop host) have main-thread forms there.
cflags="-O2"
# Emscripten's JS tools load Debian's node modules (acorn), which a Node.js from elsewhere
# does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"

# The source packages come from Debian's deb-src entries; when the machine has none, the
# archives it installs binary packages from are added once more as deb-src.
ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  echo "web.sh: adding deb-src entries beside the machine's deb ones"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done | $SUDO tee /etc/apt/sources.list.d/skyperch-src.sources >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/skyperch-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
}

# unpack PKG: the unpacked source folder of Debian source package PKG (patches applied).
unpack() {
  local pkg=$1 dir
  dir="$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n1)"
  if [ -z "$dir" ]; then
    ensure_deb_src
    (cd "$deps/src" && apt-get source -qq "$pkg" >/dev/null 2>"$deps/src/$pkg.log") || {
      cat "$deps/src/$pkg.log" >&2
      exit 1
    }
    dir="$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n1)"
  fi
  echo "$dir"
}

# built NAME: whether the library is in the prefix, built by this recipe (raise the number
# when a library's recipe changes).
recipe=3
built() { [ "$(cat "$deps/stamp-$1" 2>/dev/null)" = "$recipe" ]; }
mark() { echo "$recipe" >"$deps/stamp-$1"; }

cmake_lib() {
  local src=$1 name=$2
  shift 2
  # Built afresh: a tree of an older recipe (or another folder) keeps its cached flags.
  rm -rf "$deps/build-$name"
  emcmake cmake -S "$src" -B "$deps/build-$name" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/build-$name.log" 2>&1 || { tail -30 "$deps/build-$name.log" >&2; exit 1; }
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/build-$name.log" 2>&1 || { tail -30 "$deps/build-$name.log" >&2; exit 1; }
  cmake --install "$deps/build-$name" >>"$deps/build-$name.log" 2>&1
}

if ! built zlib; then
  echo "web.sh: building zlib"
  src="$(unpack zlib)"
  rm -rf "$deps/build-zlib" && mkdir -p "$deps/build-zlib"
  pids=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc $cflags -DZ_HAVE_UNISTD_H -c "$src/$f.c" -o "$deps/build-zlib/$f.o" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  emar rcs "$prefix/lib/libz.a" "$deps/build-zlib"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  mark zlib
fi

if ! built md5; then
  echo "web.sh: building libmd (MD5)"
  src="$(unpack libmd)"
  mkdir -p "$deps/build-md5"
  # Only the MD5 digest is needed; it wants no configured settings.
  : >"$deps/build-md5/config.h"
  emcc $cflags -I"$deps/build-md5" -I"$src/include" -c "$src/src/md5.c" -o "$deps/build-md5/md5.o"
  emar rcs "$prefix/lib/libmd.a" "$deps/build-md5/md5.o"
  cp "$src/include/md5.h" "$prefix/include/md5.h"
  mark md5
fi

if ! built sqlite; then
  echo "web.sh: building SQLite"
  src="$(unpack sqlite3)"
  b="$deps/build-sqlite"
  mkdir -p "$b"
  # The single-file form is made by the source tree's own tool (tclsh), natively.
  if [ ! -f "$b/sqlite3.c" ]; then
    (cd "$b" && "$src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  fi
  # The browser has no shared memory files: an exclusive lock keeps WAL's index in memory.
  emcc $cflags -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 \
    -DSQLITE_OMIT_DEPRECATED -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$b/sqlite3.h" "$prefix/include/"
  mark sqlite
fi

if ! built png; then
  echo "web.sh: building libpng"
  src="$(unpack libpng1.6)"
  cmake_lib "$src" png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -Dld-version-script=OFF
  mark png
fi

# CMake cannot read type sizes out of a WebAssembly test program; wasm32's are known.
zip_type_sizes() {
  local t
  for t in INT8_T:1 UINT8_T:1 INT16_T:2 UINT16_T:2 INT32_T:4 UINT32_T:4 INT64_T:8 UINT64_T:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
    echo "-DHAVE_${t%%:*}_LIBZIP=TRUE -D${t%%:*}_LIBZIP=${t##*:}"
  done
  echo "-DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4"
}

if ! built zip; then
  echo "web.sh: building libzip"
  src="$(unpack libzip)"
  cmake_lib "$src" zip -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    $(zip_type_sizes)
  mark zip
fi

if ! built freetype; then
  echo "web.sh: building FreeType"
  src="$(unpack freetype)"
  cmake_lib "$src" freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  mark freetype
fi

# SDL2's own configure runs hundreds of checks whose answers its Emscripten settings header
# already holds, so its sources are compiled directly: the folders its build uses there.
sdl2_dirs=". atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
  filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual libm
  loadso/dlopen locale locale/emscripten main/dummy misc misc/emscripten power power/emscripten
  render render/opengl render/opengles render/opengles2 render/software sensor sensor/dummy stdlib
  thread thread/generic timer timer/unix video video/dummy video/emscripten video/offscreen video/yuv2rgb"

# compile_all OUT.a FLAGS... -- SOURCES...: objects in parallel, then the archive.
compile_all() {
  local lib=$1 flags=() objdir n=0
  shift
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  objdir="$lib.objs"
  rm -rf "$objdir" && mkdir -p "$objdir"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'emcc "$@" -c "{}" -o "'"$objdir"'/$(echo "{}" | md5sum | cut -c1-16).o"' _ "${flags[@]}"
  n=$(find "$objdir" -name '*.o' | wc -l)
  [ "$n" -eq "$#" ] || { echo "web.sh: $(basename "$lib"): $(( $# - n )) sources did not compile" >&2; exit 1; }
  rm -f "$lib"
  emar rcs "$lib" "$objdir"/*.o
}

if ! built sdl2; then
  echo "web.sh: building SDL2"
  src="$(unpack libsdl2)"
  sources=()
  for d in $sdl2_dirs; do sources+=("$src/src/$d"/*.c); done
  sources+=("$src/src/hidapi/SDL_hidapi.c")
  compile_all "$prefix/lib/libSDL2.a" $cflags -w -I"$src/include" -- "${sources[@]}"
  mkdir -p "$prefix/include/SDL2"
  cp "$src"/include/*.h "$prefix/include/SDL2/"
  mark sdl2
fi

if ! built ttf; then
  echo "web.sh: building SDL2_ttf"
  src="$(unpack libsdl2-ttf)"
  compile_all "$prefix/lib/libSDL2_ttf.a" $cflags -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" \
    -DTTF_USE_HARFBUZZ=0 -- "$src/SDL_ttf.c"
  cp "$src/SDL_ttf.h" "$prefix/include/SDL2/"
  mark ttf
fi

# nlohmann's JSON is headers only: the system's copy serves.
if [ ! -d "$prefix/include/nlohmann" ]; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
fi

echo "web.sh: building the game"
# A tree configured under another recipe keeps its old flags in its cache: start it afresh.
if [ "$(cat "$gamebuild/skyperch-recipe" 2>/dev/null)" != "$recipe" ]; then rm -rf "$gamebuild"; fi
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
cmake -S "$root" -B "$gamebuild" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WebToolchain.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DSKYPERCH_TESTS=OFF -DSKYPERCH_BENCH=OFF -DSKYPERCH_WEB_OUT="$out" \
  -DSKYPERCH_WERROR="${SKYPERCH_WERROR:-OFF}" >"$gamebuild.log" 2>&1 || {
  cat "$gamebuild.log" >&2
  exit 1
}
echo "$recipe" >"$gamebuild/skyperch-recipe"
cmake --build "$gamebuild" -j "$jobs" --target skyperch_web
# A threaded build's worker script, left by an older build, is no part of this one.
rm -f "$out/skyperch.worker.js" "$out/skyperch.worker.js.gz"
# Precompressed copies for servers that send them to browsers taking gzip.
for f in "$out"/*.js "$out"/*.wasm "$out"/*.data "$out"/*.html "$out"/*.webmanifest; do
  if [ "$f" -nt "$f.gz" ]; then gzip -9 -n -k -f "$f"; fi
done
echo "web.sh: the browser game is in $out"
