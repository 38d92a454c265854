#!/usr/bin/env bash
# Builds the game's libraries for WebAssembly from Debian's source packages,
# once: the result is a prefix (include/, lib/) in a cache folder named after
# the source versions, this script and the compiler, so a new Debian version of
# any of them (or a change here) builds a new prefix and an unchanged set
# costs nothing. Prints the prefix's path on stdout as its last line.
#
#   scripts/web/build-deps.sh            build unless cached
#   DEEPSHOT_WEB_CACHE=DIR               where prefixes live (default ~/.cache/deepshot-web)
#   JOBS=N                               parallel jobs (default: the cores, at most 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${DEEPSHOT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/deepshot-web}
jobs=${JOBS:-$(($(nproc) < 3 ? $(nproc) : 3))}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Source package -> what it gives the game.
SOURCES=(zlib libpng1.6 libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer box2d pugixml sqlite3 nettle rapidjson)

say() { echo "web-deps: $*" >&2; }
die() { say "$*"; exit 1; }
command -v emcc >/dev/null || die "emcc not found (install Debian's emscripten: scripts/web/install-packages.sh)"
command -v apt-get >/dev/null || die "apt-get not found: the libraries come from Debian's source packages"

# Newest first: the versions apt knows for a source package.
versions_of() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u |
    while read -r v; do echo "$v"; done | sort -r -V
}

declare -A VERSION
# (sed, not head: emcc fails on a pipe closed before it has written all.)
key_text="$(sha256sum "$0" | cut -c1-16) $(emcc --version 2>/dev/null | sed -n 1p)"
for s in "${SOURCES[@]}"; do
  mapfile -t vs < <(versions_of "$s")
  [ ${#vs[@]} -gt 0 ] || die "no source package '$s' known to apt (deb-src entries missing? run scripts/web/install-packages.sh)"
  VERSION[$s]="${vs[*]}"
  key_text+=" $s=${vs[0]}"
done
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix=$cache/deps-$key
# Two builds at once (a developer's and a test run's) must not share a half-made
# prefix, nor wipe it under each other: the second waits for the first.
mkdir -p "$cache"
exec 9>"$cache/deps-$key.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  say "cached: $prefix"
  echo "$prefix"
  exit 0
fi

say "building the libraries into $prefix (-j$jobs; once per set of source versions)"
start=$SECONDS
work=$(mktemp -d "${TMPDIR:-/tmp}/deepshot-web-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib" "$work/src" "$work/build"
log=$work/fetch.log

# apt-get source into src/<package>; a version listed without its files (the
# security suite sometimes is) falls back to the next older one.
fetch() {
  local s=$1 v dir
  for v in ${VERSION[$s]}; do
    rm -rf "$work/dl/$s"
    mkdir -p "$work/dl/$s"
    if (cd "$work/dl/$s" && apt-get source -qq "$s=$v") >>"$log" 2>&1; then
      dir=$(find "$work/dl/$s" -mindepth 1 -maxdepth 1 -type d -print -quit)
      [ -n "$dir" ] || continue
      mv "$dir" "$work/src/$s"
      echo "$s=$v" >>"$prefix/VERSIONS"
      return 0
    fi
    say "$s $v: not fetched, trying an older version"
  done
  tail -n 20 "$log" >&2
  die "cannot fetch the source package '$s'"
}

# step NAME COMMAND...: runs one library's build, its output in its own log.
step() {
  local name=$1 t=$SECONDS steplog=$work/log-$1.txt
  shift
  if ! "$@" >"$steplog" 2>&1; then
    tail -n 40 "$steplog" >&2
    die "$name failed (log above)"
  fi
  say "$name: $((SECONDS - t)) s"
}

for s in "${SOURCES[@]}"; do fetch "$s"; done
say "sources fetched: $(tr '\n' ' ' <"$prefix/VERSIONS")"

CFLAGS_WEB="-O2"
cmake_lib() { # cmake_lib SOURCE-DIR BUILD-NAME CMAKE-ARGS...
  local src=$1 b=$work/build/$2
  shift 2
  emcmake cmake -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_CXX_FLAGS="$CFLAGS_WEB" "$@" &&
    cmake --build "$b" -j "$jobs" && cmake --install "$b"
}

# zlib's CMake file wants win32/ files that Debian's tarball strips; it is
# fifteen C files.
build_zlib() {
  local s=$work/src/zlib o=$work/build/zlib f
  mkdir -p "$o"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc $CFLAGS_WEB -DHAVE_UNISTD_H -I"$s" -c "$s/$f.c" -o "$o/$f.o" || return 1
  done
  emar rcs "$prefix/lib/libz.a" "$o"/*.o && cp "$s/zlib.h" "$s/zconf.h" "$prefix/include/"
}
ZLIB_ARGS=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

# Debian ships SQLite's source tree, not the single-file amalgamation: make
# that natively, compile it for the browser (one thread, no extensions).
build_sqlite() {
  local s=$work/src/sqlite3 o=$work/build/sqlite3
  mkdir -p "$o"
  (cd "$o" && "$s/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c) || return 1
  emcc $CFLAGS_WEB -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$o/sqlite3.c" -o "$o/sqlite3.o" &&
    emar rcs "$prefix/lib/libsqlite3.a" "$o/sqlite3.o" && cp "$o/sqlite3.h" "$o/sqlite3ext.h" "$prefix/include/"
}

build_nettle() {
  local s=$work/src/nettle
  (cd "$s" && emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" --disable-assembler \
      --disable-public-key --disable-shared --disable-documentation --disable-openssl CFLAGS="$CFLAGS_WEB" &&
    emmake make -j "$jobs" libnettle.a && emmake make install-headers &&
    cp libnettle.a "$prefix/lib/")
}

build_rapidjson() { cp -r "$work/src/rapidjson/include/rapidjson" "$prefix/include/"; }

# SDL2's configuration is minutes of serial compiler checks: the libraries
# that do not need it build meanwhile on the other core.
step SDL2 cmake_lib "$work/src/libsdl2" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON &
sdl_pid=$!
step zlib build_zlib
step libpng cmake_lib "$work/src/libpng1.6" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF "${ZLIB_ARGS[@]}"
step FreeType cmake_lib "$work/src/freetype" freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON "${ZLIB_ARGS[@]}"
step Box2D cmake_lib "$work/src/box2d" box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
step pugixml cmake_lib "$work/src/pugixml" pugixml -DPUGIXML_BUILD_TESTS=OFF
step SQLite build_sqlite
step nettle build_nettle
step RapidJSON build_rapidjson
wait "$sdl_pid" || die "SDL2 failed (log above)"
step SDL2_ttf cmake_lib "$work/src/libsdl2-ttf" sdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
step SDL2_image cmake_lib "$work/src/libsdl2-image" sdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF
step SDL2_mixer cmake_lib "$work/src/libsdl2-mixer" sdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_DEPS_SHARED=OFF

touch "$prefix/.complete"
say "done in $((SECONDS - start)) s: $prefix"
echo "$prefix"
