#ifndef DISKFS_SYSTEMS_H
#define DISKFS_SYSTEMS_H

#include <string>

#include "diskfs/file_system.h"

// Each system the layer reads, one file of its own.
const FileSystemFormat& n88BasicFormat();
const FileSystemFormat& fat12Format();
const FileSystemFormat& huBasicFormat();
const FileSystemFormat& fBasicFormat();
const FileSystemFormat& cpmFormat();
// CP/M of one layout ("pc88-2d", "x1-2d", "pc88-2hd"), for --fs cpm:KEY; nullptr for none.
const FileSystemFormat* cpmFormatFor(const std::string& key);

#endif
