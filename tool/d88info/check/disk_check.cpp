#include "tool/d88info/check/disk_check.h"

#include <algorithm>
#include <memory>

#include "d88/d88_image.h"
#include "diskfs/file_system.h"
#include "tool/common/catalogue.h"
#include "tool/common/recognition.h"
#include "tool/common/span_read.h"
#include "tool/d88info/identity/dat_catalog.h"
#include "tool/d88info/identity/fingerprint_tap.h"
#include "tool/d88info/picture/disk_map.h"
#include "tool/d88info/picture/map_files.h"
#include "tool/d88info/text/text_format.h"
#include "tool/d88info/text/text_forms.h"
#include "tool/d88info/walk/member_need.h"

namespace {

// The span read that d88cut makes for the file, by the same routine, measured
// rather than read (the scan has passed the data already); each sector read
// whole is the record that search found, whose flags the dump recorded.
FileFacts gatherFile(D88Image& reader, const CatalogueFile& file, const DiskScan& scan, AnomalyTally& anomalies) {
    FileFacts facts;
    const CutEntry& e = file.entry;
    const SpanStart at = spanStart(e);
    facts.name = file.name;
    facts.start = {at.track, at.c, at.h, at.r};
    facts.length = e.length;
    std::vector<SpanPiece> pieces;
    const SpanRead span =
        readSpan(reader, at.track, at.c, at.h, at.r, kCatalogueSizeCode, e.skip, e.length, nullptr, &pieces);
    if (span.delivered == 0) return facts;
    facts.state = span.whole() ? FileFacts::State::Whole : FileFacts::State::Short;
    facts.bytes = span.kept;
    for (const SpanPiece& piece : pieces) {
        const SectorHeader& s = piece.record.header;
        const SectorPlace place{piece.track, piece.c, piece.h, piece.r};
        facts.recordPositions.push_back(piece.record.headerPosition);
        if (s.status != 0 || s.deleted != 0) facts.flagged.push_back({place, s.status, s.deleted});
        if (piece.record.headerPosition >= scan.runOnFrom[piece.track]) {
            anomalies.add(AnomalyKind::TrackOverrun, AnomalyClass::Damage,
                          format("%s reads track %d (C %d, H %d, R %d) from the records of another track", file.name,
                                 piece.track, piece.c, piece.h, piece.r));
        }
    }
    if (!span.whole()) facts.firstMissingOrShort = {span.nextTrack, span.nextC, span.nextH, span.nextR};
    return facts;
}

// Draws the disk's picture and writes it at once, so that no more than one
// picture a worker is held; the disk names its file only where it was written.
void drawDisk(ImageRun& run, DiskFacts& disk, const DiskScan& scan, const MapRows& rows) {
    const EntryContext& entry = *run.entry;
    std::string title = shownText(run.imageName) + format(", disk %d", disk.head.index);
    if (disk.head.nameIsText && !disk.head.nameText.empty()) title += " \"" + disk.head.nameText + "\"";
    const std::string svg = drawDiskMap(run.reader, disk, scan, rows, title);
    const std::string name = mapFileName(entry.mapStem, disk.head.index);
    if (const Status written = run.options.mapFolder->write(name, svg, entry.imageFile); written) {
        disk.mapName = name;
    } else {
        run.mapErrors.push_back(written.reason());
    }
}

// The tracks that the search for the files of `catalogue` reads, stepping
// from sector to sector as d88cut's read of each span does.
SearchedTracks tracksOfFiles(const D88Image& reader, const DiskCatalogue& catalogue) {
    SearchedTracks tracks;
    CatalogueFile file;
    for (int i = 0; catalogueFile(catalogue, i, file); ++i) {
        const SpanStart at = spanStart(file.entry);
        int track = at.track, c = at.c, h = at.h, r = at.r;
        const int sectors = (file.entry.skip + file.entry.length + kCatalogueSectorBytes - 1) / kCatalogueSectorBytes;
        for (int s = 0; s < sectors && track >= 0 && track < kTrackCount; ++s) {
            tracks.set(static_cast<std::size_t>(track));
            reader.stepSector(track, c, h, r);
        }
    }
    return tracks;
}

// The disk's file system, read through the records the scan kept, and its
// anomalies among the disk's.
void readFiles(D88Image& reader, const InfoOptions& options, DiskFacts& disk, AnomalyTally& anomalies) {
    auto listing = std::make_shared<FileSystemListing>();
    readFileSystem(reader, options.fileSystem, *listing);
    if (!options.deleted) {
        auto& files = listing->files;
        files.erase(std::remove_if(files.begin(), files.end(), [](const DiskFile& f) { return f.deleted; }),
                    files.end());
    }
    for (const FsAnomaly& a : listing->anomalies) {
        const AnomalyKind kind = kindOf(a.kind);
        if (anomalies.keeps(kind)) {
            anomalies.add(kind, a.particulars);
        } else {
            anomalies.count(kind, kindInfo(kind).anomalyClass);
        }
    }
    if (options.maps()) {
        for (const DiskFile& f : listing->files) {
            if (f.deleted || f.folder) continue;
            FileFacts outline;
            outline.name = f.path;
            for (const DiskFile::Piece& piece : f.pieces) {
                const SectorRef& at = piece.sector;
                WalkedRecord record;
                if (at.state != SectorState::Missing &&
                    reader.findSector(at.track, at.c, at.foundH, at.r, at.n, record)) {
                    outline.recordPositions.push_back(record.headerPosition);
                }
            }
            disk.systemFiles.push_back(std::move(outline));
        }
    }
    disk.fileSystem = std::move(listing);
}

void scanAndGather(ImageRun& run, DiskFacts& disk) {
    D88Image& reader = run.reader;
    const InfoOptions& options = run.options;
    const EntryContext* entry = run.entry;
    // The boot sector first, as d88cut reads it: the scan of track 0 then
    // goes on from the records that search read.
    reader.setSectorRange(kFirstSector, kLastSector);
    std::uint8_t boot[kBootSectorBytes];
    disk.bootSum = bootSectorSum(reader, boot);
    // A member kept in part ends where the archive says, not where its bytes do.
    const std::uint64_t fileSize =
        entry != nullptr && entry->cut ? (entry->trueSize == MemberNeed::kUnknown ? UINT64_MAX : entry->trueSize) : 0;
    // The picture's rows are built as the scan walks each track.
    std::unique_ptr<MapRows> rows;
    if (options.maps() && entry != nullptr) rows = std::make_unique<MapRows>(reader);
    disk.recognisedAs = recogniseDisk(disk.bootSum, kNoForcedDisk);
    disk.handledAs = recogniseDisk(disk.bootSum, options.forcedDisk);
    // The files of a disk d88cut cuts are searched for after the scan, on
    // the tracks they lie on.
    // A file system's sectors may lie on any track.
    const SearchedTracks searched = options.files         ? SearchedTracks().set()
                                    : disk.handledAs >= 0 ? tracksOfFiles(reader, kKnownDisks[disk.handledAs])
                                                          : SearchedTracks();
    DiskScan scan = scanDisk(reader, disk.head, run.readable, options.listTracks ? &run.writer : nullptr, &run.listed,
                             fileSize, rows.get(), searched);
    disk.tracksPresent = scan.tracksPresent;
    disk.records = scan.records;
    disk.forced = options.forcedDisk != kNoForcedDisk;
    if (disk.handledAs >= 0) {
        CatalogueFile file;
        for (int i = 0; catalogueFile(kKnownDisks[disk.handledAs], i, file); ++i) {
            disk.files.push_back(gatherFile(reader, file, scan, scan.anomalies));
        }
    }
    if (options.files && !scan.stopped) readFiles(reader, options, disk, scan.anomalies);
    // A scan that the report stopped walked part of the disk: its picture
    // would be part of one.
    if (rows != nullptr && !scan.stopped) drawDisk(run, disk, scan, *rows);
    disk.anomalies = std::move(scan.anomalies);
    disk.content = scan.content;
    disk.uniformRecords = scan.uniformRecords;
}

}  // namespace

DiskFacts checkDisk(ImageRun& run, int index, FingerprintTap* tap) {
    D88Image& reader = run.reader;
    const long failures = reader.readFailures();
    reader.selectDisk(index);
    DiskFacts disk;
    disk.head = diskHeadOf(index, reader.diskOffsetOf(index), reader.diskHeaderOf(index));
    run.writer.beginDisk(disk.head);
    scanAndGather(run, disk);
    if (tap != nullptr) {
        disk.fingerprint = tap->disk(static_cast<std::size_t>(index));
        // Bytes past the read limit are never read.
        disk.fingerprint.whole =
            disk.fingerprint.whole && static_cast<std::uint64_t>(disk.head.offset) + disk.head.sizeField <= kReadLimit;
        if (run.options.dats != nullptr && reader.diskCount() > 1) {
            disk.datsMatched = true;
            run.options.dats->match(disk.fingerprint, "", disk.datMatches, disk.datSameSize);
        }
    }
    disk.readFailed = reader.readFailures() != failures;
    run.writer.endDisk(disk);
    return disk;
}
