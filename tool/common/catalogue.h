#ifndef TOOL_COMMON_CATALOGUE_H
#define TOOL_COMMON_CATALOGUE_H

#include <cstdint>

#include "d88/d88_image.h"

// One file to cut: the span starts at record `sector` of track `track`
// (cylinder track / 2, head track % 2), sectors of 256 bytes; `skip` bytes are
// read but not written, then `length` bytes are written. A row with sector 0
// ends a catalogue.
struct CutEntry {
    std::int32_t track;
    std::int32_t sector;
    std::int32_t skip;
    std::int32_t length;
};

// Where a row's span starts: cylinder and head follow from the track index.
struct SpanStart {
    int track, c, h, r;
};
inline SpanStart spanStart(const CutEntry& entry) {
    return SpanStart{entry.track, cylinderOfTrack(entry.track), headOfTrack(entry.track), entry.sector};
}

// Every sector the tool reads, the boot sector and every span's, has size code
// 1: 256 bytes.
constexpr int kCatalogueSizeCode = 1;
constexpr int kCatalogueSectorBytes = sectorBytes(kCatalogueSizeCode);
// The boot sector: track 0, C 0, H 0, R 1, in those 256 bytes.
constexpr int kBootSectorRecord = 1;
constexpr int kBootSectorBytes = kCatalogueSectorBytes;
// Every track of the known disks numbers its sectors 1 to 16, the reader's own
// range: the sector range that span reads step through.
constexpr int kFirstSector = D88Image::kDefaultFirstSector;
constexpr int kLastSector = D88Image::kDefaultLastSector;
// As many bytes as 40 cylinders x 2 sides x 16 sectors x 256 bytes: the buffer
// every span of a catalogue is read into, and which each of them fits.
constexpr int kTransferBufferSize = 327680;

// One disk the tool knows: its letter (which its recognition line names), its
// boot-sector sum, an optional fixed file cut before the catalogue, and the
// catalogue whose rows are named by `namePattern` and the row index.
struct DiskCatalogue {
    char letter;
    int bootSum;
    const char* fixedName;  // nullptr when the disk has no fixed file
    CutEntry fixedEntry;
    const char* namePattern;
    const CutEntry* rows;
};

constexpr int kKnownDiskCount = 3;
extern const DiskCatalogue kKnownDisks[kKnownDiskCount];

// A file of a disk's catalogue run, in the order the tool cuts them.
struct CatalogueFile {
    char name[16];
    CutEntry entry;
};

// Fills `file` with the index-th file of `disk` (the fixed file first, then the
// rows); false past the last one.
bool catalogueFile(const DiskCatalogue& disk, int index, CatalogueFile& file);

#endif
