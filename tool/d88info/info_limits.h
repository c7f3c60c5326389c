#ifndef TOOL_D88INFO_INFO_LIMITS_H
#define TOOL_D88INFO_INFO_LIMITS_H

// Every bound of d88info's own that input can push against, beside the
// reader's (d88/d88_limits.h), with the reason for it. The README's Limits
// table for d88info gives the same figures; a test reads them against these.

#include <cstddef>
#include <cstdint>

// The check.
// Records listed in one report with --tracks (a table of 8 MiB).
constexpr std::size_t kMaxListedRecords = 262144;
// Digests of record data kept for a disk, one a record.
constexpr std::size_t kMaxDataDigests = 65536;
// Places of one kind kept for a disk, beside their count.
constexpr std::size_t kPlacesKept = 3;
// Values a particular lists before it says how many more there are.
constexpr std::size_t kListedValues = 8;

// The walk of folders and archives.
// Archives inside archives: a nested bomb ends.
constexpr int kMaxArchiveDepth = 4;
// Entries of one archive: a bomb of empty members ends.
constexpr long kMaxArchiveEntries = 1000000;
// Entries of all the folders of one path.
constexpr long kMaxFolderEntries = 10000000;
// What an archive member is decompressed to past the end of its last disk
// (walks that run on, and what follows the disks, are checked this far); a
// member whose first bytes are no disk header is decompressed no further
// than them.
constexpr std::uint64_t kMemberSlack = 16u << 20;
// A member's bytes held in memory; past this, in an unnamed temporary file.
constexpr std::size_t kMemberMemory = 16u << 20;
// An archive inside another, gathered to be opened, in memory; past this, in
// a temporary file.
constexpr std::size_t kNestedMemory = 4u << 20;

// The fingerprints: fetches kept ahead of the digests, in bytes and pieces;
// beyond, a piece is read again when the digests reach it.
constexpr std::size_t kMaxAheadBytes = 4u << 20;
constexpr std::size_t kMaxAheadPieces = 1024;

// DATs: --dat options a run, DAT files in all (a folder gives each of its
// own), and for each its bytes, files, nesting, and longest name or text.
constexpr int kMaxDats = 64;
constexpr std::size_t kMaxDatFiles = 4096;
constexpr std::uint64_t kMaxDatBytes = std::uint64_t{1} << 30;
constexpr std::size_t kMaxDatRoms = 16u << 20;
constexpr int kMaxDatDepth = 64;
constexpr std::size_t kMaxDatToken = 1u << 20;

// Pictures (--map): cells of one disk's picture and of one of its rows (the
// records past them are counted, not drawn; a cell is at most about 700 bytes
// of SVG, so no picture passes kMaxPictureBytes), and the bytes of a
// picture's name before its `.diskN.svg`.
constexpr std::size_t kMaxPictureCells = 8192;
constexpr std::size_t kMaxRowCells = 256;
constexpr std::size_t kMaxPictureBytes = 8u << 20;
constexpr std::size_t kMaxPictureNameBytes = 100;

// The diff: records of one dump's disk kept from its check's walk, one a
// record (32 bytes, 8 MiB in all); the tracks past them are walked again
// when compared.
constexpr std::size_t kMaxDiffRecords = 262144;

// The run: workers, and entries a worker may be ahead of the one written
// next, so that memory does not grow with the collection.
constexpr long kMaxJobs = 256;
constexpr long kEntriesAheadPerWorker = 8;
// Readers of one zip at once, each at most two entries ahead of the one
// handed on next.
constexpr int kMaxZipReaders = 8;

#endif
