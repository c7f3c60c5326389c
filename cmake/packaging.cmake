# Packages for users: a .deb and a .tar.gz with both tools, their manual pages,
# the README, the licence and Debian's copyright file, all at the project's
# version.
include(${CMAKE_CURRENT_LIST_DIR}/package_identity.cmake)
set(D88CUT_MAINTAINER "The d88cut authors <d88cut@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
find_program(D88CUT_GZIP gzip REQUIRED)

# Debian wants its own copyright file (in its machine-readable format, the
# licence's text indented) and a changelog, compressed.
set(D88CUT_DEB_DOC ${CMAKE_BINARY_DIR}/deb-doc)
file(MAKE_DIRECTORY ${D88CUT_DEB_DOC})
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE D88CUT_LICENSE_LINES)
# The text below the title and the copyright line, each line indented and an
# empty one written " .".
list(SUBLIST D88CUT_LICENSE_LINES 4 -1 D88CUT_LICENSE_LINES)
set(D88CUT_LICENSE_TEXT)
foreach(line IN LISTS D88CUT_LICENSE_LINES)
  if(line STREQUAL "")
    string(APPEND D88CUT_LICENSE_TEXT " .\n")
  else()
    string(APPEND D88CUT_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian_copyright.in ${D88CUT_DEB_DOC}/copyright @ONLY)
# The changelog's date is the commit's (see package_identity.cmake).
string(TIMESTAMP D88CUT_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${D88CUT_DEB_DOC}/changelog
  "d88cut (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${D88CUT_MAINTAINER}  ${D88CUT_CHANGELOG_DATE}\n")
add_custom_command(
  OUTPUT ${D88CUT_DEB_DOC}/changelog.gz
  COMMAND ${D88CUT_GZIP} -9 -n -c ${D88CUT_DEB_DOC}/changelog > ${D88CUT_DEB_DOC}/changelog.gz
  DEPENDS ${D88CUT_DEB_DOC}/changelog
  VERBATIM)
add_custom_target(package-docs ALL DEPENDS ${D88CUT_DEB_DOC}/changelog.gz)
install(FILES ${D88CUT_DEB_DOC}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${D88CUT_DEB_DOC}/copyright LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_CONTACT "${D88CUT_MAINTAINER}")
# One string: the Debian description keeps its lines as they are here.
set(CPACK_PACKAGE_DESCRIPTION "d88cut recognises each disk of a D88 image by the sum of its boot sector
and writes that disk's fixed catalogue of files into the current directory,
exact to the byte, naming every file it cannot cut whole. d88info shows what
an image holds and whether each file would be cut whole.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C++ runtime is linked in: the C library is all the tools need, and
# dpkg-shlibdeps says which version of it, where it is installed.
find_program(D88CUT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(D88CUT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
endif()

include(CPack)
