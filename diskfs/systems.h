#ifndef DISKFS_SYSTEMS_H
#define DISKFS_SYSTEMS_H

#include "diskfs/file_system.h"

// Each system the layer reads, one file of its own.
const FileSystemFormat& n88BasicFormat();
const FileSystemFormat& fat12Format();
const FileSystemFormat& huBasicFormat();
const FileSystemFormat& fBasicFormat();

#endif
