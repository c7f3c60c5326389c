# What every package of the project says of itself: its name, who makes it,
# what it is and its licence.
set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "The d88cut authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Dates and the times in the packages are the commit's, as Debian takes them
# (SOURCE_DATE_EPOCH), so that two builds of one commit give the same bytes.
set(D88CUT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(D88CUT_SOURCE_DATE_EPOCH STREQUAL "")
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE D88CUT_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT D88CUT_SOURCE_DATE_EPOCH STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${D88CUT_SOURCE_DATE_EPOCH})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_source_date.cmake.in ${CMAKE_BINARY_DIR}/cpack_source_date.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_source_date.cmake)
