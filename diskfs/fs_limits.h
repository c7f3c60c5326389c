#ifndef DISKFS_FS_LIMITS_H
#define DISKFS_FS_LIMITS_H

// The bounds of a listing: no directory or table, however it is made, takes
// a listing past them.
constexpr int kMaxFsEntries = 4096;  // entries listed a disk, deleted ones too
constexpr int kMaxFolderDepth = 16;  // folders inside folders
// The most sectors any file system here addresses (a 1.44 MB disk has 2,880;
// 80 x 2 x 26 is the most a table row names).
constexpr long kMaxFsSectors = 164L * 255;

#endif
