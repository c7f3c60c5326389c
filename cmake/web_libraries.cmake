# zlib, libarchive (with liblzma and libbz2), libnettle and libexpat for the
# browser edition, built once with
# Emscripten from Debian's source packages (cmake/web_libraries.sh) into the
# build folder.
include(${CMAKE_CURRENT_LIST_DIR}/debian_built_libraries.cmake)
set(D88CUT_WEB_LIBRARIES ${CMAKE_BINARY_DIR}/web-libraries CACHE PATH "Where the browser build's libraries are built")
d88cut_build_debian_libraries(${CMAKE_CURRENT_LIST_DIR}/web_libraries.sh ${D88CUT_WEB_LIBRARIES}
  "zlib, libarchive, liblzma, libbz2, libnettle and libexpat for the browser" libz.a libarchive.a libnettle.a
  libexpat.a)
d88cut_import_static(ZLIB::ZLIB ${D88CUT_WEB_LIBRARIES} libz.a)
d88cut_import_static(Nettle::Nettle ${D88CUT_WEB_LIBRARIES} libnettle.a)
d88cut_import_static(EXPAT::EXPAT ${D88CUT_WEB_LIBRARIES} libexpat.a XML_STATIC)
d88cut_import_static(LibArchive::LibArchive ${D88CUT_WEB_LIBRARIES} libarchive.a LIBARCHIVE_STATIC)
set_target_properties(LibArchive::LibArchive PROPERTIES INTERFACE_LINK_LIBRARIES
  "${D88CUT_WEB_LIBRARIES}/lib/liblzma.a;${D88CUT_WEB_LIBRARIES}/lib/libbz2.a;${D88CUT_WEB_LIBRARIES}/lib/libz.a")
