# libarchive for the Windows build, with liblzma and libbz2, libnettle and
# libexpat for the fingerprints and DATs, built once from Debian's source
# packages (cmake/windows_archive_libraries.sh) into the build folder; zlib is
# Debian's MinGW package. All static, so each .exe still needs only the
# system's DLLs.
include(${CMAKE_CURRENT_LIST_DIR}/debian_built_libraries.cmake)
set(D88CUT_WINDOWS_LIBRARIES ${CMAKE_BINARY_DIR}/archive-libraries
    CACHE PATH "Where the Windows build's archive libraries are built")
d88cut_build_debian_libraries(${CMAKE_CURRENT_LIST_DIR}/windows_archive_libraries.sh ${D88CUT_WINDOWS_LIBRARIES}
  "libarchive, liblzma, libbz2, libnettle and libexpat for Windows" libarchive.a libnettle.a libexpat.a)
find_library(D88CUT_MINGW_ZLIB NAMES libz.a REQUIRED)
# Every user of zlib in this build takes the static one.
set(ZLIB_LIBRARY ${D88CUT_MINGW_ZLIB} CACHE FILEPATH "zlib, static" FORCE)
d88cut_import_static(LibArchive::LibArchive ${D88CUT_WINDOWS_LIBRARIES} libarchive.a LIBARCHIVE_STATIC)
set_target_properties(LibArchive::LibArchive PROPERTIES INTERFACE_LINK_LIBRARIES
  "${D88CUT_WINDOWS_LIBRARIES}/lib/liblzma.a;${D88CUT_WINDOWS_LIBRARIES}/lib/libbz2.a;${D88CUT_MINGW_ZLIB};bcrypt")
d88cut_import_static(Nettle::Nettle ${D88CUT_WINDOWS_LIBRARIES} libnettle.a)
d88cut_import_static(EXPAT::EXPAT ${D88CUT_WINDOWS_LIBRARIES} libexpat.a XML_STATIC)
