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

build_liblzma "$prefix" cmake "${common[@]}"
build_libbz2 "$prefix" $cc x86_64-w64-mingw32-ar -D_FILE_OFFSET_BITS=64
# With zlib from Debian's MinGW package, and the system's own crypto
# (Windows converts names itself).
build_libarchive "$prefix" /usr/x86_64-w64-mingw32/include /usr/x86_64-w64-mingw32/lib/libz.a cmake "${common[@]}"
build_nettle "$prefix" "" "" --host=x86_64-w64-mingw32 CC=$cc
build_expat "$prefix" cmake "${common[@]}"
echo "windows_archive_libraries: libarchive, liblzma, libbz2, libnettle and libexpat for MinGW-w64 in $prefix"
