# The package for Windows users: a zip whose one folder, d88cut-VERSION-win64,
# holds d88cut.exe, d88info.exe, the README and the licence side by side, as
# Windows tools come.
include(${CMAKE_CURRENT_LIST_DIR}/package_identity.cmake)
install(TARGETS d88cut d88info RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
