# d88info on Linux takes libarchive from Debian's static library
# (libarchive-dev), with liblzma, libzstd, liblz4 and nettle beside it: only
# the formats and filters d88info asks for are pulled in, so neither libxml2
# nor ICU (which libarchive.so needs, for a format d88info never reads) is
# loaded, and the program starts with no libraries but zlib, bzip2, expat and
# the C library. Those three stay shared, as Debian wants of them (lintian
# flags an embedded copy). Where a static library is missing, the shared
# ones are taken.
find_library(D88INFO_ARCHIVE_STATIC NAMES libarchive.a)
find_library(D88INFO_LZMA_STATIC NAMES liblzma.a)
find_library(D88INFO_ZSTD_STATIC NAMES libzstd.a)
find_library(D88INFO_LZ4_STATIC NAMES liblz4.a)
find_library(D88INFO_NETTLE_STATIC NAMES libnettle.a)
find_path(D88INFO_ARCHIVE_INCLUDE archive.h)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
# The writers (the tests' archives) need libxml2 for xar's; a program that
# writes no archive never loads it, since only what is used is linked
# (--as-needed).
find_package(LibXml2 REQUIRED)
if(D88INFO_ARCHIVE_STATIC AND D88INFO_LZMA_STATIC AND D88INFO_ZSTD_STATIC AND D88INFO_LZ4_STATIC AND
   D88INFO_NETTLE_STATIC AND D88INFO_ARCHIVE_INCLUDE)
  add_library(LibArchive::LibArchive STATIC IMPORTED GLOBAL)
  set_target_properties(LibArchive::LibArchive PROPERTIES
    IMPORTED_LOCATION ${D88INFO_ARCHIVE_STATIC}
    INTERFACE_INCLUDE_DIRECTORIES ${D88INFO_ARCHIVE_INCLUDE}
    INTERFACE_LINK_LIBRARIES
      "-Wl,--as-needed;${D88INFO_LZMA_STATIC};${D88INFO_ZSTD_STATIC};${D88INFO_LZ4_STATIC};${D88INFO_NETTLE_STATIC};${BZIP2_LIBRARIES};${ZLIB_LIBRARIES};${LIBXML2_LIBRARIES}")
  add_library(Nettle::Nettle STATIC IMPORTED GLOBAL)
  set_target_properties(Nettle::Nettle PROPERTIES IMPORTED_LOCATION ${D88INFO_NETTLE_STATIC})
  set(D88INFO_STATIC_ARCHIVE ON)
  message(STATUS "d88info: libarchive, liblzma, libzstd, liblz4 and nettle linked statically")
else()
  message(STATUS "d88info: libarchive and nettle shared (for the static ones install libarchive-dev, liblzma-dev, "
                 "libzstd-dev, liblz4-dev and nettle-dev)")
endif()
