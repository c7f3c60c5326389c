#ifndef DISKFS_FS_BUILDING_H
#define DISKFS_FS_BUILDING_H

#include <cstddef>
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
// A name field's bytes without the spaces that pad it.
std::string withoutPadding(std::string field);
// "NAME.EXT", or "NAME" where there is no extension.
std::string dottedName(const std::string& base, const std::string& ext);
// Adds one of the system's words for a file's attributes: "read-only,hidden".
void addWord(std::string& words, const std::string& word);
// Whether the listing holds as many entries as a disk's may (4,096), said
// once: the entry at hand and those after it are not listed.
bool entriesFull(FileSystemListing& out);
// Whether a folder at `depth` is nested past the bound, said once: `path`
// is not read.
bool folderTooDeep(int depth, const std::string& path, FileSystemListing& out);
// The strongest of the claims `probeLayout(i)` makes for layouts 0 to
// `layouts` - 1, each naming its layout; none where no claim holds.
template <typename ProbeLayout>
Claim strongestClaim(int layouts, ProbeLayout probeLayout) {
    Claim best;
    for (int i = 0; i < layouts; ++i) {
        Claim c = probeLayout(i);
        c.layout = {i};
        if (c.strength > best.strength) best = std::move(c);
    }
    return best;
}
// The first of `layouts` whose media type is `mediaType`, else `otherwise`:
// the layout a system taken as told reads the disk by.
template <typename Layout, std::size_t count>
int layoutForMedia(const Layout (&layouts)[count], int mediaType, int otherwise) {
    for (std::size_t i = 0; i < count; ++i) {
        if (layouts[i].mediaType == mediaType) return static_cast<int>(i);
    }
    return otherwise;
}
// The clusters a table marks as used that no file's chain holds, said where
// there are any.
void reportLost(long lost, FileSystemListing& out);
// One check more where the disk's media type is the one the layout has.
void claimMediaType(Claim& claim, int mediaType, int layoutMedia, const char* variant);
// The claim of a system taken as told where none of its checks held: the
// layout `layout` of the system's table, named `variant`.
Claim toldClaim(const char* variant, const Geometry& g, int layout, const char* why);

#endif
