#ifndef TESTS_SUPPORT_CHAIN_IMAGE_H
#define TESTS_SUPPORT_CHAIN_IMAGE_H

#include <cstdint>
#include <vector>

#include "tests/support/image_builder.h"

namespace testimage {

// A crafted image whose track walks no sector count ends: every disk is a Disk A
// (its boot sector is the first record of track 0) and all its other tracks
// start one chain of records that never matches a sector the tool asks for. The
// counts alternate 2, 1, 2, ..., so a walk's record index never meets its count,
// and the last record of each disk's chain steps over the next disk's header
// and boot record into that disk's chain: a walk runs on through every later
// disk until the end of the file or a bound.
//
// Each record of the chain holds about `recordData` bytes (0: a dense chain of
// bare headers; tens of KiB: a sparse one), sized so that the chains fill each
// disk of `diskSize` bytes exactly.
Bytes chainImage(int disks, std::uint32_t diskSize, std::uint16_t recordData);

// The same chain, with records 1 to 16 of each of `tracks` (C, H of the track,
// N 1, sectorPattern('C', ...)) at its very end: each disk's walks pass every
// later disk's chain before they find a sector. With the tracks of Disk C's
// catalogue, `d88cut IMAGE c` cuts every disk's files from the end.
Bytes chainImageEndingWith(int disks, std::uint32_t diskSize, std::uint16_t recordData, const std::vector<int>& tracks);

// What the records of a chain are called, and where a disk's tracks start.
enum class ChainIds {
    Same,       // every record C, H, R, N 255
    Colliding,  // IDs that an index hashing ID x 2654435769 >> 7 puts in one slot
    Distinct,   // no two records alike
};
// The dense chain of chainImage (bare records, or `recordData` bytes each) with
// its records called as `ids` says; with `distinctStarts` each disk's tracks 2
// to 163 start at consecutive records of its chain instead of all at its first,
// and every count is 65,535, so that each walk runs to the bound.
Bytes chainImageOf(int disks, std::uint32_t diskSize, std::uint16_t recordData, ChainIds ids, bool distinctStarts);

// `disks` disks whose 164 tracks each start at a bare record of their own
// (data size 0, count 65,535, distinct IDs), contiguous, each disk header
// readable as a record whose data is the rest of the header, the last disk
// ending in a chain of 65,535 such records: every walk runs on into that tail.
Bytes tailStartsImage(int disks);
// `disks` disks, each of a chain of `records` such bare records whose 164
// tracks start one record apart: every walk runs on over the rest of the chain.
Bytes staggeredStartsImage(int disks, int records);

}  // namespace testimage

#endif
