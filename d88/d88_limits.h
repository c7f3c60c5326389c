#ifndef D88_D88_LIMITS_H
#define D88_D88_LIMITS_H

// Every bound of the reader's that input can push against, for both programs,
// with the reason for it (d88info's own are in tool/d88info/info_limits.h).
// The README's Limits tables give the same figures; a test reads them against
// these.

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

#endif
