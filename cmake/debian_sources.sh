# What the scripts that build libraries for Windows and the browser share,
# sourced by each: Debian's source packages fetched at pinned versions and
# checked, and the builds of liblzma, libbz2, libarchive, libnettle and
# libexpat, which differ only in the compiler and its wrappers.

# Fetches and unpacks each "NAME VERSION SHA256" into ./NAME: the .dsc is
# checked against the pinned checksum before dpkg-source checks the tarballs
# against it. Needs a deb-src line for Debian's archive (.ci/run adds one).
unpack_pinned_sources() {
  local entry name version sum dsc
  for entry in "$@"; do
    read -r name version sum <<<"$entry"
    echo "-- fetching Debian's source package $name $version"
    apt-get source --download-only "$name=$version" >/dev/null
    dsc=${name}_${version#*:}.dsc
    echo "$sum  $dsc" | sha256sum -c --quiet -
    dpkg-source -x "$dsc" "$name" >/dev/null
  done
}

# Runs a step with its output in LOG, shown (its end) only where it fails.
#     logged LOG COMMAND...
logged() {
  local log=$1
  shift
  # A line a step, so that a build of many minutes shows where it is.
  echo "-- ${log%.log}: ${*:1:3}"
  "$@" >>"$log" 2>&1 || { tail -30 "$log" >&2; return 1; }
}

# liblzma alone into PREFIX, through xz's own CMake build, configured by the
# command given (cmake with a toolchain, or emcmake cmake, and its options).
#     build_liblzma PREFIX CMAKE_COMMAND...
build_liblzma() {
  local prefix=$1
  shift
  logged xz.log "$@" -S xz-utils -B xz-build
  logged xz.log cmake --build xz-build -j 8 --target liblzma
  mkdir -p "$prefix/lib" "$prefix/include/lzma"
  cp xz-build/liblzma.a "$prefix/lib/"
  cp xz-utils/src/liblzma/api/lzma.h "$prefix/include/"
  cp xz-utils/src/liblzma/api/lzma/*.h "$prefix/include/lzma/"
}

# libbz2 into PREFIX: its library sources, as its Makefile builds them, with
# the compiler and archiver given and any further compiler options.
#     build_libbz2 PREFIX CC AR OPTIONS...
build_libbz2() {
  local prefix=$1 cc=$2 ar=$3 f
  shift 3
  mkdir -p "$prefix/lib" "$prefix/include"
  (cd bzip2 && for f in blocksort huffman crctable randtable compress decompress bzlib; do
     $cc -O2 "$@" -c $f.c -o $f.o
   done && $ar rcs "$prefix/lib/libbz2.a" ./*.o && cp bzlib.h "$prefix/include/")
}

# libarchive, the library only, into PREFIX, with zlib (its header folder and
# library given), and liblzma and libbz2 from PREFIX; no XML, no OpenSSL, no
# iconv. Configured by the command given, with any further options.
#     build_libarchive PREFIX ZLIB_INCLUDE_DIR ZLIB_LIBRARY CMAKE_COMMAND...
build_libarchive() {
  local prefix=$1 zlibInclude=$2 zlibLibrary=$3
  shift 3
  logged archive.log "$@" -S libarchive -B archive-build -DCMAKE_PREFIX_PATH="$prefix" \
    -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_INSTALL=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_LZO=OFF -DENABLE_NETTLE=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_ICONV=OFF \
    -DENABLE_LZMA=ON -DENABLE_BZip2=ON -DENABLE_ZLIB=ON \
    -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
    -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
    -DZLIB_INCLUDE_DIR="$zlibInclude" -DZLIB_LIBRARY="$zlibLibrary" -DCMAKE_C_FLAGS="-DLZMA_API_STATIC"
  logged archive.log cmake --build archive-build -j 8 --target archive_static
  cp "$(find archive-build -name 'libarchive*.a' | head -1)" "$prefix/lib/libarchive.a"
  cp libarchive/libarchive/archive.h libarchive/libarchive/archive_entry.h "$prefix/include/"
}

# libnettle alone (MD5 and SHA-1) into PREFIX: no public-key part, so no GMP;
# portable C. CONFIGURE_WRAPPER and MAKE_WRAPPER may be empty; the rest are
# configure's arguments (the host, the compiler).
#     build_nettle PREFIX CONFIGURE_WRAPPER MAKE_WRAPPER ARGUMENTS...
build_nettle() {
  local prefix=$1 configure=$2 make=$3
  shift 3
  (cd nettle && $configure ./configure "$@" --disable-assembler --disable-shared --disable-documentation \
     --disable-openssl --disable-public-key >/dev/null 2>&1 && $make make -j 8 libnettle.a >/dev/null 2>&1)
  mkdir -p "$prefix/lib" "$prefix/include/nettle"
  cp nettle/libnettle.a "$prefix/lib/"
  cp nettle/*.h "$prefix/include/nettle/"
}

# libexpat alone into PREFIX, through expat's own CMake build, configured by
# the command given (cmake with a toolchain, or emcmake cmake).
#     build_expat PREFIX CMAKE_COMMAND...
build_expat() {
  local prefix=$1
  shift
  "$@" -S expat/expat -B expat-build -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null 2>&1
  # Debian's security fixes test XML_DTD == 1, as its own (autotools) build
  # defines it; expat's CMake build defines it empty.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' expat-build/expat_config.h
  cmake --build expat-build -j 8 >/dev/null 2>&1
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$(find expat-build -name 'libexpat*.a' | head -1)" "$prefix/lib/libexpat.a"
  cp expat/expat/lib/expat.h expat/expat/lib/expat_external.h "$prefix/include/"
}
