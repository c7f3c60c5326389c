#ifndef D88_D88_LIMITS_H
#define D88_D88_LIMITS_H

// Every bound that input can push against, for the reader and for both
// programs, with the reason for it. The README's Limits tables give the same
// figures; a test reads them against these.

#include <cstddef>
#include <cstdint>

#include "d88/d88_layout.h"

// The directory's fixed capacity: disks beyond are named in one line and left
// out.
constexpr int kMaxDisks = 64;
// Header positions, track offsets and disk sizes at or above this bound would
// be negative as signed 32-bit values; such a disk or track is not read.
constexpr std::uint64_t kPositionLimit = 0x80000000u;
// The most data a record header can declare.
constexpr std::uint64_t kLargestRecordData = 0xFFFF;
// No byte at or beyond this is read, or copied from a pipe: a record header
// below the position limit, and its largest data.
constexpr std::uint64_t kReadLimit = kPositionLimit + kSectorHeaderSize + kLargestRecordData;
static_assert(kReadLimit == 0x80000000u + 16 + 65535, "the read limit as the README states it");
// Records one walk passes: the most a sector count can name.
constexpr int kMaxWalkRecords = 65535;
// Records kept across walks, so that no walk reads what another has read.
constexpr std::size_t kMaxKeptRecords = 131072;
// What walks kept is kept for the next disk where a walk ran this long: the
// disks of a crafted image may all lead into one chain of records.
constexpr std::size_t kLongWalk = 1024;
// Record headers kept that were fetched from outside the file window.
constexpr std::size_t kKeptHeaders = 16384;
// Stretches of the file kept as read, so that read-ahead does not fetch them
// again.
constexpr std::size_t kMaxReadRanges = 65536;

// d88info: records listed in one report with --tracks (a table of 8 MiB).
constexpr std::size_t kMaxListedRecords = 262144;
// d88info: digests of record data kept for a disk, one a record.
constexpr std::size_t kMaxDataDigests = 65536;
// d88info: places of one kind kept for a disk, beside their count.
constexpr std::size_t kPlacesKept = 3;
// d88info: what an archive member is decompressed to past the end of its
// last disk (walks that run on, and what follows the disks, are checked this
// far); a member whose first bytes are no disk header is decompressed no
// further than them.
constexpr std::uint64_t kMemberSlack = 16u << 20;
// d88info: cells of one disk's picture, and of one of its rows; the records
// past them are counted, not drawn. A cell is at most about 700 bytes of SVG,
// so no picture passes kMaxPictureBytes.
constexpr std::size_t kMaxPictureCells = 8192;
constexpr std::size_t kMaxRowCells = 256;
constexpr std::size_t kMaxPictureBytes = 8u << 20;
// d88info: values a particular lists before it says how many more there are.
constexpr std::size_t kListedValues = 8;

#endif
