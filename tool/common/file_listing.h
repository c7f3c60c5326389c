#ifndef TOOL_COMMON_FILE_LISTING_H
#define TOOL_COMMON_FILE_LISTING_H

#include <string>

#include "diskfs/file_system.h"

// How both programs word a disk's file system and its files, in one place.

// "N88-BASIC (2D, 40 x 2 x 16 x 256): 5 files, 1 not whole", or "unknown
// (no system's checks hold)".
std::string fileSystemText(const FileSystemListing& listing);
// "\"PROG\" machine, 512 bytes, load 0xC000, end 0xC010, cluster 3: whole".
std::string fileText(const DiskFile& file);

#endif
