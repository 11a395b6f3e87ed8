#!/usr/bin/env bash
# Builds the third-party libraries Quendo links statically (SQLite, jsoncpp,
# libcurl, minizip, GoogleTest) for both mingw-w64 triplets from Debian's
# source packages, the two triplets at once. Everything lands outside the
# source tree, in $QUENDO_DEPS (default ~/.cache/quendo-deps); finished steps
# are skipped. QUENDO_TRIPLETS picks triplets; runs may overlap (tools/test.sh
# builds each triplet's libraries beside other work).
set -euo pipefail

DEPS=${QUENDO_DEPS:-$HOME/.cache/quendo-deps}
SRC=$DEPS/src
HERE=$(cd "$(dirname "$0")/.." && pwd)
JOBS=$(nproc)
mkdir -p "$SRC"

ensure_deb_src() {
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q '^Types:.*deb-src' "$f"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    apt-get update -q >&2
  fi
}

fetch() { # fetch <dir-glob> <apt-get source args...>
  local glob=$1; shift
  if ! compgen -G "$SRC/$glob" >/dev/null; then
    ensure_deb_src
    (cd "$SRC" && apt-get source -q "$@") >&2
  fi
  compgen -G "$SRC/$glob" | head -n1
}

fetch_zlib() {
  if ! compgen -G "$SRC/zlib-*" >/dev/null; then
    ensure_deb_src
    (cd "$SRC" && { apt-get source -q zlib || apt-get source -q zlib=1:1.2.13.dfsg-1; }) >&2
  fi
  compgen -G "$SRC/zlib-*/" | head -n1
}

# Sources are fetched, and the amalgamation made, by one run at a time.
exec 9>"$SRC/.lock"
flock 9
SQLITE_SRC=$(fetch 'sqlite3-*/' sqlite3)
JSONCPP_SRC=$(fetch 'libjsoncpp-*/' libjsoncpp)
CURL_SRC=$(fetch 'curl-*/' curl)
ZLIB_SRC=$(fetch_zlib)

# The amalgamation is the same for every target: generate it once.
if [ ! -f "$SRC/sqlite-amalgamation/sqlite3.c" ]; then
  rm -rf "$SRC/sqlite-gen" && mkdir -p "$SRC/sqlite-gen"
  (cd "$SRC/sqlite-gen" && "$SQLITE_SRC/configure" --disable-tcl >/dev/null && make -j"$JOBS" sqlite3.c >/dev/null)
  mkdir -p "$SRC/sqlite-amalgamation"
  cp "$SRC/sqlite-gen/sqlite3.c" "$SRC/sqlite-gen/sqlite3.h" "$SRC/sqlite-amalgamation/"
fi
flock -u 9

build_for() {
  local triplet=$1
  local prefix=$DEPS/$triplet
  local tc=$HERE/cmake/toolchain-$triplet.cmake
  local work=$DEPS/build/$triplet
  mkdir -p "$prefix/lib" "$prefix/include" "$work"

  if [ ! -f "$prefix/.sqlite" ]; then
    "$triplet-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
      -c "$SRC/sqlite-amalgamation/sqlite3.c" -o "$work/sqlite3.o"
    "$triplet-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
    cp "$SRC/sqlite-amalgamation/sqlite3.h" "$prefix/include/"
    touch "$prefix/.sqlite"
  fi

  if [ ! -f "$prefix/.jsoncpp" ]; then
    cmake -S "$JSONCPP_SRC" -B "$work/jsoncpp" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
      -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
      -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON >/dev/null
    cmake --build "$work/jsoncpp" --target install >/dev/null
    touch "$prefix/.jsoncpp"
  fi

  if [ ! -f "$prefix/.curl" ]; then
    cmake -S "$CURL_SRC" -B "$work/curl" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
      -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DHTTP_ONLY=ON \
      -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
      -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
      -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF -DENABLE_UNIX_SOCKETS=OFF >/dev/null
    cmake --build "$work/curl" --target install >/dev/null
    touch "$prefix/.curl"
  fi

  if [ ! -f "$prefix/.minizip" ]; then
    local mz=$ZLIB_SRC/contrib/minizip
    mkdir -p "$work/minizip" "$prefix/include/minizip"
    for f in zip unzip ioapi iowin32; do
      "$triplet-gcc-posix" -O2 -DNOCRYPT=0 -c "$mz/$f.c" -o "$work/minizip/$f.o"
    done
    "$triplet-ar" rcs "$prefix/lib/libminizip.a" "$work"/minizip/*.o
    cp "$mz"/{zip,unzip,ioapi,iowin32,crypt}.h "$prefix/include/minizip/"
    touch "$prefix/.minizip"
  fi

  if [ ! -f "$prefix/.gtest" ]; then
    cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$work/gtest" --target install >/dev/null
    touch "$prefix/.gtest"
  fi
}

# Much of a library's build is its configure step, on one core: the
# triplets are built side by side.
pids=()
for t in ${QUENDO_TRIPLETS:-x86_64-w64-mingw32 i686-w64-mingw32}; do
  echo "deps: $t"
  build_for "$t" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "deps: ready in $DEPS"
