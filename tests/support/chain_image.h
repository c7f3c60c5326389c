#ifndef TESTS_SUPPORT_CHAIN_IMAGE_H
#define TESTS_SUPPORT_CHAIN_IMAGE_H

#include <cstdint>
#include <vector>

#include "image_builder.h"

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

}  // namespace testimage

#endif
