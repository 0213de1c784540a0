#!/usr/bin/env bash
# Builds the libraries of the browser build with Debian's emscripten, from Debian's source
# packages in SRC: SDL2, SDL2_image (its built-in PNG reader), SDL2_ttf with FreeType,
# SDL2_mixer (WAV and Ogg only), zlib and SQLite. Installs them under PREFIX and writes PREFIX/.done;
# a second run with .done present does nothing. Usage: build-web-deps.sh SRC PREFIX
set -euo pipefail
SRC=$(realpath "${1:?usage: build-web-deps.sh SRC PREFIX}")
PREFIX=$(realpath -m "${2:?usage: build-web-deps.sh SRC PREFIX}")
WORK=$PREFIX/_work
[ -f "$PREFIX/.done" ] && exit 0

# emcc runs its JavaScript tools with node; they need Debian's acorn module.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
JOBS=${JOBS:-$(nproc)}

one() {  # one() NAME SOURCE-GLOB cmake-options...
  local name=$1 pattern=$2 t=$SECONDS src
  shift 2
  [ -f "$WORK/$name.done" ] && return 0  # built by an earlier, interrupted run
  src=$(compgen -G "$SRC/$pattern" | head -1) || { echo "missing source $SRC/$pattern" >&2; exit 1; }
  echo "web deps: $name from $(basename "$src")"
  if ! { emcmake cmake -S "$src" -B "$WORK/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
           -DBUILD_SHARED_LIBS=OFF "$@" &&
         cmake --build "$WORK/$name" -j "$JOBS" && cmake --install "$WORK/$name"; } >"$WORK/$name.log" 2>&1; then
    tail -30 "$WORK/$name.log" >&2
    echo "web deps: $name failed; the whole log is $WORK/$name.log" >&2
    exit 1
  fi
  touch "$WORK/$name.done"
  echo "web deps: $name done in $((SECONDS - t)) s"
}

mkdir -p "$WORK" "$PREFIX/include" "$PREFIX/lib"

# zlib: its CMake file wants a Windows resource Debian's source leaves out; the library is its
# top folder's C files.
if [ ! -f "$WORK/zlib.done" ]; then
  zl=$(compgen -G "$SRC/zlib-1.*/" | head -1)
  mkdir -p "$WORK/zlib"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
           uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$zl/$c.c" -o "$WORK/zlib/$c.o"
  done
  emar rcs "$PREFIX/lib/libz.a" "$WORK"/zlib/*.o
  cp "$zl/zlib.h" "$zl/zconf.h" "$PREFIX/include/"
  touch "$WORK/zlib.done"
  echo "web deps: zlib done"
fi
# No threads in the page: SharedArrayBuffer would need cross-origin isolation headers.
one sdl2 'libsdl2-2.*/' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
one freetype 'freetype-2.*/' -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
one sdl2_ttf 'libsdl2-ttf-2.*/' -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
one sdl2_image 'libsdl2-image-2.*/' -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
one sdl2_mixer 'libsdl2-mixer-2.*/' -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB

# SQLite: Debian's source makes the one-file amalgamation with the host compiler and tclsh.
# No fsync: in a page the file lives in memory, and the game copies it to the browser's
# storage after each save itself (an fsync there would suspend inside SQLite).
if [ ! -f "$WORK/sqlite.done" ]; then
  t=$SECONDS
  sq=$(compgen -G "$SRC/sqlite3-3.*/" | head -1)
  mkdir -p "$WORK/sqlite"
  (
    cd "$WORK/sqlite"
    { "$sq/configure" && make sqlite3.c; } >"$WORK/sqlite.log" 2>&1
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
      -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_NO_SYNC
    emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h sqlite3ext.h "$PREFIX/include/"
  ) || { tail -30 "$WORK/sqlite.log" >&2; echo "web deps: sqlite failed" >&2; exit 1; }
  touch "$WORK/sqlite.done"
  echo "web deps: sqlite done in $((SECONDS - t)) s"
fi

# Header-only JSON, found through its CMake package like on the desktop.
cp -r /usr/include/nlohmann "$PREFIX/include/"
mkdir -p "$PREFIX/share/cmake"
cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
touch "$PREFIX/.done"
