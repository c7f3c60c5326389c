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
emcmake cmake -S xz-utils -B xz-build "${common[@]}" -DENABLE_THREADS=OFF >"$work/xz.log" 2>&1 &&
  cmake --build xz-build -j 8 --target liblzma >>"$work/xz.log" 2>&1 || { tail -30 "$work/xz.log" >&2; exit 1; }
mkdir -p "$prefix/include/lzma"
cp xz-build/liblzma.a "$prefix/lib/"
cp xz-utils/src/liblzma/api/lzma.h "$prefix/include/"
cp xz-utils/src/liblzma/api/lzma/*.h "$prefix/include/lzma/"

(cd bzip2 && for f in blocksort huffman crctable randtable compress decompress bzlib; do
   emcc -O2 -c $f.c -o $f.o
 done && emar rcs "$prefix/lib/libbz2.a" ./*.o && cp bzlib.h "$prefix/include/")

emcmake cmake -S libarchive -B archive-build "${common[@]}" -DCMAKE_PREFIX_PATH="$prefix" \
  -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_INSTALL=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_LIBB2=OFF -DENABLE_LZO=OFF -DENABLE_NETTLE=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_ICONV=OFF \
  -DENABLE_CNG=OFF -DENABLE_LZMA=ON -DENABLE_BZip2=ON -DENABLE_ZLIB=ON \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DCMAKE_C_FLAGS="-DLZMA_API_STATIC" >"$work/archive-configure.log" 2>&1 ||
  { tail -30 "$work/archive-configure.log" >&2; exit 1; }
cmake --build archive-build -j 8 --target archive_static >"$work/archive-build.log" 2>&1 ||
  { grep -m 20 -i error "$work/archive-build.log" >&2; exit 1; }
cp "$(find archive-build -name 'libarchive*.a' | head -1)" "$prefix/lib/libarchive.a"
cp libarchive/libarchive/archive.h libarchive/libarchive/archive_entry.h "$prefix/include/"

build_nettle "$prefix" emconfigure emmake --host=wasm32-unknown-emscripten --build="$(gcc -dumpmachine)" \
  CC_FOR_BUILD=gcc --disable-fat
build_expat "$prefix" emcmake cmake -DCMAKE_BUILD_TYPE=Release
echo "web_libraries: zlib, libarchive, liblzma, libbz2, libnettle and libexpat for Emscripten in $prefix"
