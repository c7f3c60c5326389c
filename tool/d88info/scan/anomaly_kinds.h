/*
 * Keeps an enumeration of anomalies and a constant table in step, so that a kind's number is also
 * the index of its row. kindInfo() leads from a kind to its name, class and description. The kinds
 * of a file system form the tail of both; their rows are filled from fsAnomalyInfo(), and kindOf()
 * reaches them by adding an offset. Static assertions stop the build when the counts drift apart.
 */
#ifndef TOOL_D88INFO_SCAN_ANOMALY_KINDS_H
#define TOOL_D88INFO_SCAN_ANOMALY_KINDS_H

#include <cstdint>

#include "d88/d88_meanings.h"
#include "diskfs/fs_anomaly.h"

// What is odd about an image or one of its disks. Each anomaly is of a fixed
// kind and class: damage loses or spoils data, a note is only unusual.
enum class AnomalyClass { Note, Damage };

// The values count up from 0 and serve as indexes into kAnomalyKinds. A kind added, removed or
// moved here needs the same change at the same place in the table.
enum class AnomalyKind {
    NotD88,
    TrailingBytes,
    TooManyDisks,
    DiskNotReached,
    PartlyRead,
    Truncated,
    // With 160 entries of 4 bytes after the first 32 bytes, the header ends at 672, so a first
    // track there lies below 688.
    ShortTrackTable,
    TrackOffsetOutOfRange,
    TrackOrder,
    TrackStartShared,
    TrackCutShort,
    SectorMissing,
    TrackOverrun,
    CountMismatch,
    // For N = 2 the size expected is 128 << 2 = 512 bytes, so a record of 256 bytes with that N is
    // of this kind.
    SizeCodeMismatch,
    IdSlotMismatch,
    DuplicateId,
    SameDataOtherId,
    // Status 0x10 is not counted here: it belongs to DeletedData, which is a note and not damage.
    SectorStatus,
    DeletedData,
    MixedDensity,
    WriteProtected,
    UnknownMedia,
    // The last kind that is not of a file system. A new one of that sort goes in above the next
    // line, or it would shift the range that kindOf() maps into.
    LongName,
    // Of a disk's file system (with --files), in the order of its own table.
    FatCopiesDiffer,
    ChainLoops,
    ChainLeavesDisk,
    ChainEndsEarly,
    ClusterShared,
    EntryOutside,
    LostClusters,
    SizeBeyondChain,
    HeadIgnored,
    FileNotWhole,
    // Has to stay last, since kAnomalyKindCount is worked out from it.
    ListingBound,
};
// ListingBound is 34, which makes 35 kinds.
constexpr int kAnomalyKindCount = static_cast<int>(AnomalyKind::ListingBound) + 1;
// FatCopiesDiffer is 24, so the kinds 24 to 34 are those of a file system.
constexpr int kFirstFileSystemKind = static_cast<int>(AnomalyKind::FatCopiesDiffer);

// The one table of kinds, in the order of the enumeration: the report, the
// JSON, the README and the manual page are checked against it.
struct AnomalyKindInfo {
    // Repeats the row's place in the enumeration; kindInfo() finds the row by position and does
    // not compare this field.
    AnomalyKind kind;
    const char* name;
    AnomalyClass anomalyClass;
    // Found once a track or a record, so possibly thousands of times a disk:
    // given with its count and first places unless every one is asked for.
    bool manyADisk;
    const char* what;  // as the README's table says it
};

// The rows of the file system kinds come from a macro that takes name, class and description from
// fsAnomalyInfo(), so that these are worded in one place; only manyADisk is chosen here. As the
// table is constexpr, fsAnomalyInfo() must stay usable in constant expressions.
inline constexpr AnomalyKindInfo kAnomalyKinds[] = {
    {AnomalyKind::NotD88, "not-d88", AnomalyClass::Damage, false,
     "not a D88 image at all: shorter than a disk header, or a first size field of 0 or beyond the file with no "
     "track offset inside it"},
    {AnomalyKind::TrailingBytes, "trailing-bytes", AnomalyClass::Note, false,
     "bytes after the last disk that hold no disk header, and whether they are 0x1A or 0x00 padding (of any "
     "length)"},
    {AnomalyKind::TooManyDisks, "too-many-disks", AnomalyClass::Damage, false,
     "more than 64 disks: only the first 64 are read, the others are not checked"},
    {AnomalyKind::DiskNotReached, "disk-not-reached", AnomalyClass::Damage, false,
     "a disk header after the last disk that the directory never reaches (a disk of size 0 stops it): that disk is "
     "not checked"},
    {AnomalyKind::PartlyRead, "partly-read", AnomalyClass::Note, false,
     "an archive member decompressed only as far as the check can read: its first 688 bytes where they are no disk "
     "header, else its disks and 16 MiB after them, or the reader's read limit; the rest is not read, and no "
     "fingerprint of the whole member is whole"},
    {AnomalyKind::Truncated, "truncated", AnomalyClass::Damage, false,
     "the file ends before the disk's offset + size field"},
    {AnomalyKind::ShortTrackTable, "short-track-table", AnomalyClass::Note, false,
     "the first track starts below byte 688 (a header of 160 entries from older tools): the entries from there on "
     "are track data"},
    {AnomalyKind::TrackOffsetOutOfRange, "track-offset-out-of-range", AnomalyClass::Damage, true,
     "a track offset inside the header, at or beyond the size field, beyond the end of the file, or of a disk the "
     "reader reads no track of: the check walks no such track (nor does d88cut find a record there: no record of "
     "a disk lies at or past its size field)"},
    {AnomalyKind::TrackOrder, "track-order", AnomalyClass::Note, false, "present tracks not stored in ascending order"},
    {AnomalyKind::TrackStartShared, "track-start-shared", AnomalyClass::Note, true,
     "a track starts where an earlier one does: one walk serves both"},
    {AnomalyKind::TrackCutShort, "track-cut-short", AnomalyClass::Damage, true,
     "a track's walk ends (end of file, count 0) before the number of records its headers declare"},
    {AnomalyKind::SectorMissing, "sector-missing", AnomalyClass::Damage, true,
     "a track lacks record numbers (R) that the disk's other tracks all hold, inside the range they hold"},
    {AnomalyKind::TrackOverrun, "track-overrun", AnomalyClass::Note, true,
     "a track's walk runs on past the start of another stored track (its count too large, or written with its "
     "bytes swapped); damage where a file's sector is read from there"},
    {AnomalyKind::CountMismatch, "count-mismatch", AnomalyClass::Note, true,
     "the records of a track disagree on the sector count"},
    {AnomalyKind::SizeCodeMismatch, "size-code-mismatch", AnomalyClass::Note, true,
     "a record's data size is not 128 << N"},
    {AnomalyKind::IdSlotMismatch, "id-slot-mismatch", AnomalyClass::Note, true,
     "a record's C or H differs from its track's cylinder or head"},
    {AnomalyKind::DuplicateId, "duplicate-id", AnomalyClass::Note, true,
     "the same C, H, R, N twice in a track (and whether the copies' data differ; the first is read)"},
    {AnomalyKind::SameDataOtherId, "same-data-other-id", AnomalyClass::Note, true,
     "a record holds the same data as a record of another ID on the disk, data that is not one byte repeated: a "
     "copy a dumper may have made by mistake (a file system that keeps two copies of a table does so by design)"},
    {AnomalyKind::SectorStatus, "sector-status", AnomalyClass::Damage, false,
     "records whose status byte says the dump met an error, counted per value (0xA0 ID CRC error, 0xB0 data CRC "
     "error, 0xE0 no address mark, 0xF0 no data mark, any other but 0x00 and 0x10)"},
    {AnomalyKind::DeletedData, "deleted-data", AnomalyClass::Note, true,
     "a record whose deleted-data byte is not 0, or whose status is 0x10 (deleted data, read without error)"},
    {AnomalyKind::MixedDensity, "mixed-density", AnomalyClass::Note, false,
     "the density byte differs between records of a disk"},
    {AnomalyKind::WriteProtected, "write-protected", AnomalyClass::Note, false, "the write-protect byte is not 0"},
    {AnomalyKind::UnknownMedia, "unknown-media", AnomalyClass::Note, false,
     "a media type other than 0x00, 0x10, 0x20, 0x30, 0x40"},
    {AnomalyKind::LongName, "long-name", AnomalyClass::Note, false, "no zero byte in the 17 bytes of the name field"},
#define D88INFO_FS_KIND(kind, many)                                                                      \
    {                                                                                                    \
        AnomalyKind::kind, fsAnomalyInfo(FsAnomalyKind::kind).name,                                      \
            fsAnomalyInfo(FsAnomalyKind::kind).damage ? AnomalyClass::Damage : AnomalyClass::Note, many, \
            fsAnomalyInfo(FsAnomalyKind::kind).what                                                      \
    }
    D88INFO_FS_KIND(FatCopiesDiffer, false),
    D88INFO_FS_KIND(ChainLoops, true),
    D88INFO_FS_KIND(ChainLeavesDisk, true),
    D88INFO_FS_KIND(ChainEndsEarly, true),
    D88INFO_FS_KIND(ClusterShared, true),
    D88INFO_FS_KIND(EntryOutside, true),
    D88INFO_FS_KIND(LostClusters, false),
    D88INFO_FS_KIND(SizeBeyondChain, true),
    D88INFO_FS_KIND(HeadIgnored, false),
    D88INFO_FS_KIND(FileNotWhole, true),
    D88INFO_FS_KIND(ListingBound, false),
#undef D88INFO_FS_KIND
};

// Compares the number of rows, not their order: a 36th kind without a row stops the build, while
// two rows exchanged would pass and have to be kept right by hand.
static_assert(sizeof kAnomalyKinds / sizeof kAnomalyKinds[0] == kAnomalyKindCount, "a row for every kind");
// A plain index without a range check, so `kind` must be one of the enumerators: TrackOrder, which
// is 8, gives the ninth row.
inline const AnomalyKindInfo& kindInfo(AnomalyKind kind) { return kAnomalyKinds[static_cast<int>(kind)]; }
// The kind of the table that stands for a file system's anomaly.
inline AnomalyKind kindOf(FsAnomalyKind kind) {
    // 35 - 24 = 11 kinds here must equal the number of FsAnomalyKind, or the sum below could lead
    // past the table or leave a kind unused.
    static_assert(kAnomalyKindCount - kFirstFileSystemKind == kFsAnomalyKindCount, "a kind for each");
    // Relies on FsAnomalyKind counting from 0 in the same order as the tail of AnomalyKind: value
    // 0 becomes 24, FatCopiesDiffer, and value 2 becomes 26, ChainLeavesDisk.
    return static_cast<AnomalyKind>(kFirstFileSystemKind + static_cast<int>(kind));
}
const char* className(AnomalyClass anomalyClass);

#endif
