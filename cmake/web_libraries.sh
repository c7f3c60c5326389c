#!/usr/bin/env bash
# Builds zlib, libnettle and libexpat for the browser edition with
# Emscripten, from Debian's own source packages, static, into PREFIX:
# d88info's fingerprints (CRC32, MD5 and SHA-1) and DATs. The versions are pinned and each .dsc is checked
# against the checksum below before dpkg-source checks the tarballs against
# it. Needs a deb-src line for Debian's archive (.ci/run adds one).
#
#     cmake/web_libraries.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
[ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libnettle.a" ] && [ -f "$prefix/lib/libexpat.a" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

packages=(
  "zlib 1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8"
  "nettle 3.8.1-2 a437e204da67612efb656cab354835f358b44c077c5c0a46d6e8c30b5c0bddff"
  "expat 2.5.0-1+deb12u2 6fc87dbd01f49999ed368cfb37c08d35e41348dda2281d60642f3aa14cb77e32"
)
for entry in "${packages[@]}"; do
  read -r name version sum <<<"$entry"
  apt-get source --download-only "$name=$version" >/dev/null
  dsc=${name}_${version#*:}.dsc
  echo "$sum  $dsc" | sha256sum -c --quiet -
  dpkg-source -x "$dsc" "$name" >/dev/null
done

mkdir -p "$prefix/lib" "$prefix/include/nettle"
(cd zlib && emconfigure ./configure --static >/dev/null 2>&1 && emmake make -j 8 libz.a >/dev/null 2>&1)
cp zlib/libz.a "$prefix/lib/"
cp zlib/zlib.h zlib/zconf.h "$prefix/include/"

# libnettle alone (MD5 and SHA-1): no public-key part, so no GMP; portable C.
(cd nettle && emconfigure ./configure --host=wasm32-unknown-emscripten --build="$(gcc -dumpmachine)" \
   CC_FOR_BUILD=gcc --disable-assembler --disable-shared --disable-documentation --disable-openssl \
   --disable-public-key --disable-fat >/dev/null 2>&1 && emmake make -j 8 libnettle.a >/dev/null 2>&1)
cp nettle/libnettle.a "$prefix/lib/"
cp nettle/*.h "$prefix/include/nettle/"
# libexpat alone, through expat's own CMake build.
emcmake cmake -S expat/expat -B expat-build -DCMAKE_BUILD_TYPE=Release -DEXPAT_BUILD_TOOLS=OFF \
  -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=OFF \
  -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null 2>&1
# Debian's security fixes test XML_DTD == 1, as its own (autotools) build
# defines it; expat's CMake build defines it empty.
sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' expat-build/expat_config.h
cmake --build expat-build -j 8 >/dev/null 2>&1
cp "$(find expat-build -name 'libexpat*.a' | head -1)" "$prefix/lib/libexpat.a"
cp expat/expat/lib/expat.h expat/expat/lib/expat_external.h "$prefix/include/"
echo "web_libraries: zlib, libnettle and libexpat for Emscripten in $prefix"
