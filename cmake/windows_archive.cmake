# libarchive for the Windows build, with liblzma and libbz2, libnettle and
# libexpat for the fingerprints and DATs, built once from
# Debian's source packages (cmake/windows_archive_libraries.sh) into the build
# folder; zlib is Debian's MinGW package. All static, so each .exe still needs
# only the system's DLLs.
set(D88CUT_WINDOWS_LIBRARIES ${CMAKE_BINARY_DIR}/archive-libraries
    CACHE PATH "Where the Windows build's archive libraries are built")
if(NOT EXISTS ${D88CUT_WINDOWS_LIBRARIES}/lib/libarchive.a OR NOT EXISTS ${D88CUT_WINDOWS_LIBRARIES}/lib/libnettle.a
   OR NOT EXISTS ${D88CUT_WINDOWS_LIBRARIES}/lib/libexpat.a)
  message(STATUS "Building libarchive, liblzma, libbz2, libnettle and libexpat for Windows from Debian's source packages")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/windows_archive_libraries.sh ${D88CUT_WINDOWS_LIBRARIES}
                  RESULT_VARIABLE D88CUT_WINDOWS_LIBRARIES_BUILT)
  if(NOT D88CUT_WINDOWS_LIBRARIES_BUILT EQUAL 0)
    message(FATAL_ERROR "the archive libraries for Windows could not be built (a deb-src line for Debian's archive "
                        "is needed: .ci/run adds one)")
  endif()
endif()
find_library(D88CUT_MINGW_ZLIB NAMES libz.a REQUIRED)
# Every user of zlib in this build takes the static one.
set(ZLIB_LIBRARY ${D88CUT_MINGW_ZLIB} CACHE FILEPATH "zlib, static" FORCE)
add_library(LibArchive::LibArchive STATIC IMPORTED GLOBAL)
set_target_properties(LibArchive::LibArchive PROPERTIES
  IMPORTED_LOCATION ${D88CUT_WINDOWS_LIBRARIES}/lib/libarchive.a
  INTERFACE_INCLUDE_DIRECTORIES ${D88CUT_WINDOWS_LIBRARIES}/include
  INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC
  INTERFACE_LINK_LIBRARIES
    "${D88CUT_WINDOWS_LIBRARIES}/lib/liblzma.a;${D88CUT_WINDOWS_LIBRARIES}/lib/libbz2.a;${D88CUT_MINGW_ZLIB};bcrypt")
add_library(Nettle::Nettle STATIC IMPORTED GLOBAL)
set_target_properties(Nettle::Nettle PROPERTIES
  IMPORTED_LOCATION ${D88CUT_WINDOWS_LIBRARIES}/lib/libnettle.a
  INTERFACE_INCLUDE_DIRECTORIES ${D88CUT_WINDOWS_LIBRARIES}/include)
add_library(EXPAT::EXPAT STATIC IMPORTED GLOBAL)
set_target_properties(EXPAT::EXPAT PROPERTIES
  IMPORTED_LOCATION ${D88CUT_WINDOWS_LIBRARIES}/lib/libexpat.a
  INTERFACE_INCLUDE_DIRECTORIES ${D88CUT_WINDOWS_LIBRARIES}/include
  INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
