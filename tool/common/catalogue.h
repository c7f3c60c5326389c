#ifndef TOOL_CATALOGUE_H
#define TOOL_CATALOGUE_H

#include <cstdint>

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
    return SpanStart{entry.track, entry.track >> 1, entry.track & 1, entry.sector};
}

constexpr int kCatalogueSizeCode = 1;  // every span is read in 256-byte sectors
constexpr int kBootSectorBytes = 256;
// Every track of the known disks numbers its sectors 1 to 16: the sector range
// that span reads step through.
constexpr int kFirstSector = 1;
constexpr int kLastSector = 16;
// As many bytes as 40 cylinders x 2 sides x 16 sectors x 256 bytes: the buffer
// every span of a catalogue is read into, and which each of them fits.
constexpr int kTransferBufferSize = 327680;

// One disk the tool knows: its boot-sector sum, its recognition line, an
// optional fixed file cut before the catalogue, and the catalogue whose rows
// are named by `namePattern` and the row index.
struct DiskCatalogue {
    char letter;
    int bootSum;
    const char* recognitionMessage;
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
