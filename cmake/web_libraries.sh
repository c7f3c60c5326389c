#!/usr/bin/env bash
# Builds zlib, libarchive (with liblzma and libbz2), libnettle and libexpat
# for the browser edition with Emscripten, from Debian's own source packages,
# static, into PREFIX: d88info's archives, fingerprints (CRC32, MD5 and SHA-1)
# and DATs. The versions are pinned and each .dsc is checked
# against the checksum below before dpkg-source checks the tarballs against
# it (cmake/debian_sources.sh). Needs a deb-src line for Debian's archive
# (.ci/run adds one).
#
#     cmake/web_libraries.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
[ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libarchive.a" ] && [ -f "$prefix/lib/libnettle.a" ] &&
  [ -f "$prefix/lib/libexpat.a" ] && exit 0
. "$(cd "$(dirname "$0")" && pwd)/debian_sources.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

unpack_pinned_sources \
  "zlib 1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8" \
  "libarchive 3.6.2-1+deb12u5 aa86e919d6899ed11cc78c812d25a99b0493cbcc0e89b303507bf66d7dbda216" \
  "xz-utils 5.4.1-1+deb12u2 bffc9917562b5787661379621bb1f7510bf7271b03d8ce4181cebc84b90d3c35" \
  "bzip2 1.0.8-5 ed9c40f4de3f9e064535e15eac1c61a0f606763db98f4579dbc04067b94a8944" \
  "nettle 3.8.1-2 a437e204da67612efb656cab354835f358b44c077c5c0a46d6e8c30b5c0bddff" \
  "expat 2.5.0-1+deb12u2 6fc87dbd01f49999ed368cfb37c08d35e41348dda2281d60642f3aa14cb77e32"

mkdir -p "$prefix/lib" "$prefix/include"
(cd zlib && emconfigure ./configure --static >/dev/null 2>&1 && emmake make -j 8 libz.a >/dev/null 2>&1)
cp zlib/libz.a "$prefix/lib/"
cp zlib/zlib.h zlib/zconf.h "$prefix/include/"

# CMake cannot run a test program to learn the byte order of WebAssembly:
# it is little-endian.
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_C_BYTE_ORDER=LITTLE_ENDIAN)
build_liblzma "$prefix" emcmake cmake "${common[@]}" -DENABLE_THREADS=OFF
build_libbz2 "$prefix" emcc emar
# With the zlib built above; the browser has no system crypto to ask.
build_libarchive "$prefix" "$prefix/include" "$prefix/lib/libz.a" emcmake cmake "${common[@]}" -DENABLE_CNG=OFF
build_nettle "$prefix" emconfigure emmake --host=wasm32-unknown-emscripten --build="$(gcc -dumpmachine)" \
  CC_FOR_BUILD=gcc --disable-fat
build_expat "$prefix" emcmake cmake -DCMAKE_BUILD_TYPE=Release
echo "web_libraries: zlib, libarchive, liblzma, libbz2, libnettle and libexpat for Emscripten in $prefix"
