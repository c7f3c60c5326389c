#!/usr/bin/env bash
# Builds the libraries that d88info reads archives and takes fingerprints
# with, for 64-bit Windows with MinGW-w64, from Debian's own source packages:
# libarchive, liblzma (of xz-utils), libbz2 (of bzip2), libnettle (of
# nettle) and libexpat (of expat), static, into PREFIX; zlib is Debian's MinGW package
# (libz-mingw-w64-dev). The versions are pinned and each .dsc is
# checked against the checksum below before dpkg-source checks the tarballs
# against it. Needs a deb-src line for Debian's archive (.ci/run adds one).
#
#     cmake/windows_archive_libraries.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
[ -f "$prefix/lib/libarchive.a" ] && [ -f "$prefix/lib/libnettle.a" ] && [ -f "$prefix/lib/libexpat.a" ] && exit 0
here=$(cd "$(dirname "$0")" && pwd)
. "$here/debian_sources.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

unpack_pinned_sources \
  "libarchive 3.6.2-1+deb12u5 aa86e919d6899ed11cc78c812d25a99b0493cbcc0e89b303507bf66d7dbda216" \
  "xz-utils 5.4.1-1+deb12u2 bffc9917562b5787661379621bb1f7510bf7271b03d8ce4181cebc84b90d3c35" \
  "bzip2 1.0.8-5 ed9c40f4de3f9e064535e15eac1c61a0f606763db98f4579dbc04067b94a8944" \
  "nettle 3.8.1-2 a437e204da67612efb656cab354835f358b44c077c5c0a46d6e8c30b5c0bddff" \
  "expat 2.5.0-1+deb12u2 6fc87dbd01f49999ed368cfb37c08d35e41348dda2281d60642f3aa14cb77e32"

cc=x86_64-w64-mingw32-gcc-posix
toolchain=$here/mingw-w64-x86_64.cmake
common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

# liblzma alone, through xz's own CMake build.
cmake -S xz-utils -B xz-build "${common[@]}" >/dev/null 2>&1
cmake --build xz-build -j 8 --target liblzma >/dev/null 2>&1
mkdir -p "$prefix/lib" "$prefix/include/lzma"
cp xz-build/liblzma.a "$prefix/lib/"
cp xz-utils/src/liblzma/api/lzma.h "$prefix/include/"
cp xz-utils/src/liblzma/api/lzma/*.h "$prefix/include/lzma/"

# libbz2: its library sources, as its Makefile builds them.
(cd bzip2 && for f in blocksort huffman crctable randtable compress decompress bzlib; do
   $cc -O2 -D_FILE_OFFSET_BITS=64 -c $f.c -o $f.o
 done && x86_64-w64-mingw32-ar rcs "$prefix/lib/libbz2.a" ./*.o && cp bzlib.h "$prefix/include/")

# libarchive: the library only, with zlib, liblzma and libbz2, and the
# system's own crypto; no XML, no OpenSSL, no iconv (Windows converts names).
cmake -S libarchive -B archive-build "${common[@]}" -DCMAKE_PREFIX_PATH="$prefix" \
  -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_INSTALL=ON \
  -DENABLE_OPENSSL=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_LIBB2=OFF -DENABLE_LZO=OFF -DENABLE_NETTLE=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_ICONV=OFF \
  -DENABLE_LZMA=ON -DENABLE_BZip2=ON -DENABLE_ZLIB=ON \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DCMAKE_C_FLAGS="-DLZMA_API_STATIC" >/dev/null 2>&1
cmake --build archive-build -j 8 --target archive_static >/dev/null 2>&1
cp "$(find archive-build -name 'libarchive*.a' | head -1)" "$prefix/lib/libarchive.a"
cp libarchive/libarchive/archive.h libarchive/libarchive/archive_entry.h "$prefix/include/"
build_nettle "$prefix" "" "" --host=x86_64-w64-mingw32 CC=$cc
build_expat "$prefix" cmake "${common[@]}"
echo "windows_archive_libraries: libarchive, liblzma, libbz2, libnettle and libexpat for MinGW-w64 in $prefix"
