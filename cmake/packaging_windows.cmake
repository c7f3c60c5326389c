# The package for Windows users: a zip holding d88cut.exe, d88info.exe, the
# README and the copyright notice side by side, as Windows tools come.
install(TARGETS d88cut d88info RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(FILES COPYRIGHT DESTINATION . RENAME COPYRIGHT.txt)

set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "The d88cut developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut the data files of Disk A, B and C out of D88 floppy-disk images")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
