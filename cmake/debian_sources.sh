# What the scripts that build libraries for Windows and the browser share,
# sourced by each: Debian's source packages fetched at pinned versions and
# checked, and the builds of libnettle and libexpat, which differ only in the
# compiler's wrappers.

# Fetches and unpacks each "NAME VERSION SHA256" into ./NAME: the .dsc is
# checked against the pinned checksum before dpkg-source checks the tarballs
# against it. Needs a deb-src line for Debian's archive (.ci/run adds one).
unpack_pinned_sources() {
  local entry name version sum dsc
  for entry in "$@"; do
    read -r name version sum <<<"$entry"
    apt-get source --download-only "$name=$version" >/dev/null
    dsc=${name}_${version#*:}.dsc
    echo "$sum  $dsc" | sha256sum -c --quiet -
    dpkg-source -x "$dsc" "$name" >/dev/null
  done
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
