# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): says why each test
# that skipped did, from the log of the run, so that the reason stands in the
# normal output and not only under -V. A GoogleTest skip gives its reason on
# the line after "file:line: Skipped"; a script that skips prints a line that
# begins with "skipped: ".
#
#     cmake -DLOG=Testing/Temporary/LastTest.log -P skipped_reasons.cmake
# While ctest runs this, it still writes the log under a temporary name.
if(EXISTS "${LOG}.tmp")
  set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
  return()
endif()
file(STRINGS "${LOG}" lines)
set(test "")
set(reasonNext FALSE)
set(said "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
    set(test "${CMAKE_MATCH_1}")
    set(reasonNext FALSE)
  elseif(reasonNext)
    list(APPEND said "  ${test}: ${line}")
    set(reasonNext FALSE)
  elseif(line MATCHES ": Skipped$")
    set(reasonNext TRUE)
  elseif(line MATCHES "^skipped: (.*)$")
    list(APPEND said "  ${test}: ${CMAKE_MATCH_1}")
  endif()
endforeach()
if(said)
  list(REMOVE_DUPLICATES said)
  message("Why tests were skipped:")
  foreach(reason IN LISTS said)
    message("${reason}")
  endforeach()
endif()
