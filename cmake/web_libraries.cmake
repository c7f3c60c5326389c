# zlib, libnettle and libexpat for the browser edition, built once with Emscripten from
# Debian's source packages (cmake/web_libraries.sh) into the build folder.
set(D88CUT_WEB_LIBRARIES ${CMAKE_BINARY_DIR}/web-libraries CACHE PATH "Where the browser build's libraries are built")
if(NOT EXISTS ${D88CUT_WEB_LIBRARIES}/lib/libz.a OR NOT EXISTS ${D88CUT_WEB_LIBRARIES}/lib/libnettle.a
   OR NOT EXISTS ${D88CUT_WEB_LIBRARIES}/lib/libexpat.a)
  message(STATUS "Building zlib, libnettle and libexpat for the browser from Debian's source packages")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/web_libraries.sh ${D88CUT_WEB_LIBRARIES}
                  RESULT_VARIABLE D88CUT_WEB_LIBRARIES_BUILT)
  if(NOT D88CUT_WEB_LIBRARIES_BUILT EQUAL 0)
    message(FATAL_ERROR "zlib, libnettle and libexpat for the browser could not be built (a deb-src line for Debian's archive "
                        "is needed: .ci/run adds one)")
  endif()
endif()
add_library(ZLIB::ZLIB STATIC IMPORTED GLOBAL)
set_target_properties(ZLIB::ZLIB PROPERTIES
  IMPORTED_LOCATION ${D88CUT_WEB_LIBRARIES}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${D88CUT_WEB_LIBRARIES}/include)
add_library(Nettle::Nettle STATIC IMPORTED GLOBAL)
set_target_properties(Nettle::Nettle PROPERTIES
  IMPORTED_LOCATION ${D88CUT_WEB_LIBRARIES}/lib/libnettle.a
  INTERFACE_INCLUDE_DIRECTORIES ${D88CUT_WEB_LIBRARIES}/include)
add_library(EXPAT::EXPAT STATIC IMPORTED GLOBAL)
set_target_properties(EXPAT::EXPAT PROPERTIES
  IMPORTED_LOCATION ${D88CUT_WEB_LIBRARIES}/lib/libexpat.a
  INTERFACE_INCLUDE_DIRECTORIES ${D88CUT_WEB_LIBRARIES}/include
  INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
