#ifndef DISKFS_FS_BUILDING_H
#define DISKFS_FS_BUILDING_H

#include <cstdint>
#include <string>

#include "diskfs/cluster_chain.h"
#include "diskfs/file_system.h"

// What every system's listing does alike, once its own tables are read.

// Adds the sectors `first` .. `first + count - 1` (linear) to the file's
// pieces, the file using `bytes` of them at most; returns the bytes they add.
std::uint64_t addSectors(DiskSectors& disk, const Geometry& g, long first, long count, std::uint64_t bytes,
                         DiskFile& file);
// Counts the file's sectors by state, once its pieces are all there.
void tallySectors(DiskFile& file);
// Says what went wrong with the file's chain, in the listing's anomalies.
void reportChain(const Chain& chain, const DiskFile& file, const FileSystemListing& out,
                 std::vector<FsAnomaly>& anomalies);
// "C 18 H 1 R 14".
std::string placeText(const SectorRef& at);
// Reads sectors first .. first + count - 1 into one run of bytes; false
// where one of them is not sound (its bytes read as the dump holds them).
bool readRun(DiskSectors& disk, const Geometry& g, long first, long count, std::string& bytes,
             SectorRef* firstBad = nullptr);
// The same, stopping at the first sector that is not sound: for checks that
// need every sector of the run.
bool readWholeRun(DiskSectors& disk, const Geometry& g, long first, long count, std::string& bytes);

// "0x3F".
std::string hexByte(unsigned value);
// The clusters a table marks as used that no file's chain holds, said where
// there are any.
void reportLost(long lost, FileSystemListing& out);
// One check more where the disk's media type is the one the layout has.
void claimMediaType(Claim& claim, int mediaType, int layoutMedia, const char* variant);
// The claim of a system taken as told where none of its checks held: the
// layout `layout` of the system's table, named `variant`.
Claim toldClaim(const char* variant, const Geometry& g, int layout, const char* why);

#endif
