# What the Windows and browser builds share for the libraries they build from
# Debian's source packages: the build, run once into the build folder, and the
# imported targets over what it made.

# Runs SCRIPT PREFIX unless PREFIX/lib holds every one of the LIBRARIES;
# WHAT names them in the messages.
function(d88cut_build_debian_libraries script prefix what)
  foreach(library IN LISTS ARGN)
    if(NOT EXISTS ${prefix}/lib/${library})
      set(missing TRUE)
    endif()
  endforeach()
  if(NOT missing)
    return()
  endif()
  message(STATUS "Building ${what} from Debian's source packages")
  execute_process(COMMAND bash ${script} ${prefix} RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "${what} could not be built (a deb-src line for Debian's archive is needed: .ci/run adds "
                        "one)")
  endif()
endfunction()

# The static library PREFIX/lib/LIBRARY, with PREFIX/include, as TARGET; any
# further arguments are compile definitions its users need.
function(d88cut_import_static target prefix library)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/${library}
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
  if(ARGN)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
  endif()
endfunction()
