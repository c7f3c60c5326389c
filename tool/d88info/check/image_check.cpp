#include "tool/d88info/check/image_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>

#include "d88/d88_image.h"
#include "platform/name_text.h"
#include "tool/common/catalogue.h"
#include "tool/common/recognition.h"
#include "tool/common/span_read.h"
#include "tool/d88info/identity/dat_catalog.h"
#include "tool/d88info/identity/fingerprint_tap.h"
#include "tool/d88info/picture/disk_map.h"
#include "tool/d88info/picture/map_files.h"
#include "tool/d88info/scan/disk_scan.h"
#include "tool/d88info/text/text_format.h"
#include "tool/d88info/text/text_forms.h"
#include "tool/d88info/walk/member_need.h"

namespace {

// Whether the bytes at `at` read as a disk header: a size field that fits the
// file and covers the header, or a track offset inside the file.
bool holdsDiskHeader(D88Image& reader, std::uint64_t at, std::uint64_t size) {
    std::uint8_t header[kDiskHeaderSize];
    if (reader.readImageBytes(at, header, sizeof header) != sizeof header) return false;
    constexpr auto kPastHeader = static_cast<std::uint32_t>(kDiskHeaderSize);
    return headerPointsWithin(header, size - at, kPastHeader, kPastHeader);
}

// Which one byte the `count` bytes at `at` all are (0x00 or 0x1A), or -1.
int paddingByte(D88Image& reader, std::uint64_t at, std::uint64_t count) {
    std::uint8_t piece[65536];
    int padding = -2;  // none seen yet
    while (count > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, count));
        const std::size_t got = reader.readImageBytes(at, piece, wanted);
        if (got == 0) return -1;
        if (padding == -2) padding = piece[0] == 0x00 || piece[0] == 0x1A ? piece[0] : -1;
        if (padding < 0 || !std::all_of(piece, piece + got, [padding](std::uint8_t b) { return b == padding; })) {
            return -1;
        }
        at += got;
        count -= got;
    }
    return padding;
}

// What follows the disks the directory lists. A disk of size 0 stops the
// directory at its own header: whatever follows is never reached.
void trailingAnomalies(D88Image& reader, std::uint64_t size, AnomalyTally& found) {
    const int last = reader.diskCount() - 1;
    if (last < 0) return;
    const std::uint32_t lastSize = reader.diskSizeOf(last);
    const auto lastOffset = static_cast<std::uint64_t>(reader.diskOffsetOf(last));
    const std::uint64_t end = lastOffset + (lastSize == 0 ? static_cast<std::uint64_t>(kDiskHeaderSize) : lastSize);
    if (end >= size) return;
    const std::uint64_t tail = size - end;
    const int padding = paddingByte(reader, end, tail);
    if (padding >= 0 || tail < static_cast<std::uint64_t>(kDiskHeaderSize)) {
        found.add(AnomalyKind::TrailingBytes,
                  format("%" PRIu64 " bytes after the last disk (at %" PRIu64 ")%s", tail, end,
                         padding == 0x1A   ? ", all 0x1A padding"
                         : padding == 0x00 ? ", all 0x00 padding"
                                           : ""));
    } else if (reader.holdsMoreDisks()) {
        found.add(AnomalyKind::TooManyDisks, "the image holds more than 64 disks; only the first 64 are read");
    } else if (holdsDiskHeader(reader, end, size)) {
        found.add(AnomalyKind::DiskNotReached,
                  lastSize == 0
                      ? format("a disk header at %" PRIu64 ", after disk %d at %" PRIu64
                               " whose size field is 0: the directory reads that header again and goes no further, "
                               "so this disk is not checked (and d88cut does not cut it)",
                               end, last, lastOffset)
                      : format("a disk header at %" PRIu64 " that the directory does not reach (it reads no disk at "
                               "or beyond 2 GiB): this disk is not checked",
                               end));
    } else {
        found.add(AnomalyKind::TrailingBytes, format("%" PRIu64 " bytes after the last disk (at %" PRIu64
                                                     ") that the directory never reaches; they hold no disk header",
                                                     tail, end));
    }
}

// A time as "2027-01-01 02:12:50.123456789 UTC".
std::string utcText(std::int64_t nanoseconds) {
    std::int64_t seconds = nanoseconds / 1000000000;
    std::int64_t fraction = nanoseconds % 1000000000;
    if (fraction < 0) {
        fraction += 1000000000;
        --seconds;
    }
    std::tm t{};
    if (!utcCalendar(seconds, t)) return format("%" PRId64 ".%09" PRId64 " s since 1970", seconds, fraction);
    return format("%04d-%02d-%02d %02d:%02d:%02d.%09" PRId64 " UTC", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, fraction);
}

// How the file under `source` changed since it was opened (its size or its
// time, or another file now at its name), or nothing.
std::string changedWhileRead(const ByteSource& source) {
    const FileStatus before = source.status();
    if (!before.identity.known) return "";
    const FileStatus now = source.statusNow();
    if (now.size == before.size && now.modified == before.modified) return "";
    return format("the file changed while it was read: %" PRIu64 " bytes, modified %s, when opened; %" PRIu64
                  " bytes, modified %s, after",
                  before.size, utcText(before.modified).c_str(), now.size, utcText(now.modified).c_str());
}

// What a member kept in part of `kept` bytes leaves unread.
std::string partlyRead(D88Image& reader, std::uint64_t kept, std::uint64_t trueSize) {
    const std::uint8_t* first = reader.diskHeaderOf(0);
    const char* why =
        kept >= kReadLimit ? "the reader reads no further"
        : kept <= static_cast<std::uint64_t>(kDiskHeaderSize) && first != nullptr && notD88Image(first, trueSize)
            ? "its first bytes are no disk header"
            : "the rest lies more than 16 MiB after its last disk";
    if (trueSize == MemberNeed::kUnknown) {
        return format("only the first %" PRIu64 " bytes of the member were decompressed, and more follow: %s", kept,
                      why);
    }
    return format("only the first %" PRIu64 " of the member's %" PRIu64
                  " bytes (as the archive says) were decompressed: %s",
                  kept, trueSize, why);
}

// `size`: the bytes read; `trueSize`: the file's own, which a member kept in
// part does not hold whole.
void imageAnomalies(D88Image& reader, const std::uint8_t* firstHeader, std::uint64_t size, std::uint64_t trueSize,
                    AnomalyTally& found) {
    if (trueSize < static_cast<std::uint64_t>(kDiskHeaderSize)) {
        found.add(AnomalyKind::NotD88,
                  format("the %" PRIu64 "-byte file is shorter than one disk header (688 bytes)", trueSize));
        return;
    }
    if (firstHeader == nullptr) return;
    if (notD88Image(firstHeader, trueSize)) {
        const std::uint32_t sizeField = DiskHeader::diskSize(firstHeader);
        found.add(AnomalyKind::NotD88,
                  format("size field %" PRIu32 " is %s the %" PRIu64 "-byte file and no track offset lies inside it",
                         sizeField, sizeField == 0 ? "0 in" : "beyond the end of", trueSize));
        return;
    }
    trailingAnomalies(reader, size, found);
}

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

// What the check of one image works with, disk after disk.
struct ImageRun {
    D88Image& reader;
    std::uint64_t readable;  // the bytes the reader reads of the image
    const InfoOptions& options;
    ReportWriter& writer;
    const std::string& imageName;  // the chain, joined
    const EntryContext* entry;     // where the run gave one
    ListedRecords listed;          // of this report, over all its disks
    CheckResult& result;
};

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
        run.result.mapErrors.push_back(written.reason());
    }
}

void checkDisk(ImageRun& run, DiskFacts& disk) {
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
    if (options.maps() && entry != nullptr) rows = std::make_unique<MapRows>(reader, disk.head);
    disk.recognisedAs = recogniseDisk(disk.bootSum, kNoForcedDisk);
    disk.handledAs = recogniseDisk(disk.bootSum, options.forcedDisk);
    // The files of a disk d88cut cuts are searched for after the scan.
    DiskScan scan = scanDisk(reader, disk.head, run.readable, options.listTracks ? &run.writer : nullptr, &run.listed,
                             fileSize, rows.get(), disk.handledAs >= 0);
    disk.tracksPresent = scan.tracksPresent;
    disk.records = scan.records;
    disk.forced = options.forcedDisk != kNoForcedDisk;
    if (disk.handledAs >= 0) {
        CatalogueFile file;
        for (int i = 0; catalogueFile(kKnownDisks[disk.handledAs], i, file); ++i) {
            disk.files.push_back(gatherFile(reader, file, scan, scan.anomalies));
        }
    }
    // A scan that the report stopped walked part of the disk: its picture
    // would be part of one.
    if (rows != nullptr && !scan.stopped) drawDisk(run, disk, scan, *rows);
    disk.anomalies = std::move(scan.anomalies);
    disk.content = scan.content;
    disk.uniformRecords = scan.uniformRecords;
}

}  // namespace

DiskHead diskHeadOf(int index, std::int64_t offset, const std::uint8_t* header) {
    DiskHead head;
    head.index = index;
    head.offset = offset;
    head.header = header;
    head.sizeField = DiskHeader::diskSize(header);
    const std::uint8_t* name = header + DiskHeader::kNameOffset;
    head.nameBytes.assign(name, std::find(name, name + DiskHeader::kNameFieldSize, 0));
    head.nameIsText = shiftJisToUtf8(head.nameBytes, head.nameText) && printableText(head.nameText);
    if (!head.nameIsText) head.nameText.clear();
    head.mediaType = header[DiskHeader::kMediaTypeOffset];
    head.writeProtect = header[DiskHeader::kWriteProtectOffset];
    return head;
}

const char* verdictName(DumpVerdict verdict) {
    return verdict == DumpVerdict::Damaged ? "damaged" : verdict == DumpVerdict::Notes ? "notes" : "sound";
}

const char* verdictName(CutVerdict verdict) {
    return verdict == CutVerdict::Damaged ? "damaged" : verdict == CutVerdict::Sound ? "sound" : nullptr;
}

DumpVerdict worse(DumpVerdict a, DumpVerdict b) { return a > b ? a : b; }
CutVerdict worse(CutVerdict a, CutVerdict b) { return a > b ? a : b; }

DumpVerdict verdictOf(const AnomalyTally& anomalies) {
    return anomalies.hasDamage() ? DumpVerdict::Damaged : anomalies.empty() ? DumpVerdict::Sound : DumpVerdict::Notes;
}

DumpVerdict DiskFacts::dumpVerdict() const { return damaged() ? DumpVerdict::Damaged : verdictOf(anomalies); }

CutVerdict DiskFacts::cutVerdict() const {
    return handledAs < 0 ? CutVerdict::None : damaged() ? CutVerdict::Damaged : CutVerdict::Sound;
}

bool DiskFacts::damaged() const {
    if (handledAs < 0) return false;
    if (anomalies.hasDamage()) return true;
    return std::any_of(files.begin(), files.end(),
                       [](const FileFacts& file) { return file.state != FileFacts::State::Whole; });
}

std::string cannotOpenImage(int reason) {
    return std::string("cannot open the image") + (reason != 0 ? ": " : "") +
           (reason != 0 ? std::strerror(reason) : "");
}

CheckResult checkImage(const char* path, D88Image& reader, const InfoOptions& options, ReportWriter& writer) {
    return checkImage(SourceChain{sourcePart(path, false)}, reader, options, writer);
}

CheckResult checkImage(const SourceChain& source, D88Image& reader, const InfoOptions& options, ReportWriter& writer,
                       FingerprintTap* tap, const EntryContext* entry) {
    CheckResult result;
    std::uint64_t size = 0;
    reader.imageSize(size);
    const std::uint64_t readable = std::min<std::uint64_t>(size, kReadLimit);
    if (tap != nullptr) {
        // A report shows every hash; a summary takes only what the DATs'
        // files of the image's and its disks' sizes are matched by.
        // Each stretch takes the hashes its own size needs: a DAT of disks
        // makes no SHA-1 of the whole file.
        std::vector<FingerprintTap::Stretch> disks;
        const bool byDats = options.summary && options.dats != nullptr;
        const unsigned hashes = !options.summary ? kAllHashes : byDats ? options.dats->hashesFor(size) : 0;
        for (int index = 0; index < reader.diskCount(); ++index) {
            const auto offset = static_cast<std::uint64_t>(reader.diskOffsetOf(index));
            const std::uint64_t end = std::min<std::uint64_t>(offset + reader.diskSizeOf(index), size);
            unsigned own = !options.summary ? kAllHashes : 0;
            // A disk is matched on its own only in an image of several.
            if (byDats && reader.diskCount() > 1) own = options.dats->hashesFor(end - std::min(offset, end));
            disks.push_back({offset, offset + reader.diskSizeOf(index), own});
        }
        tap->begin(disks, hashes);
    }

    ImageHead image;
    image.source = source;
    for (std::size_t i = 0; i < source.size(); ++i) image.path += (i == 0 ? "" : " -> ") + source[i].bytes;
    image.diskCount = reader.diskCount();
    const bool cut = entry != nullptr && entry->cut;
    const bool sizeKnown = cut && entry->trueSize != MemberNeed::kUnknown;
    imageAnomalies(reader, reader.diskHeaderOf(0), readable, sizeKnown ? entry->trueSize : readable, image.anomalies);
    if (cut) image.anomalies.add(AnomalyKind::PartlyRead, partlyRead(reader, size, entry->trueSize));
    result.damaged = image.anomalies.hasDamage();
    result.verdict = verdictOf(image.anomalies);
    writer.beginImage(image);

    ImageRun run{reader, readable, options, writer, image.path, entry, {}, result};
    for (int index = 0; index < reader.diskCount() && !writer.stopped(); ++index) {
        const long failures = reader.readFailures();
        reader.selectDisk(index);
        DiskFacts disk;
        disk.head = diskHeadOf(index, reader.diskOffsetOf(index), reader.diskHeaderOf(index));
        writer.beginDisk(disk.head);
        checkDisk(run, disk);
        if (tap != nullptr) {
            disk.fingerprint = tap->disk(static_cast<std::size_t>(index));
            // Bytes past the read limit are never read.
            disk.fingerprint.whole = disk.fingerprint.whole &&
                                     static_cast<std::uint64_t>(disk.head.offset) + disk.head.sizeField <= kReadLimit;
            if (options.dats != nullptr && reader.diskCount() > 1) {
                disk.datsMatched = true;
                options.dats->match(disk.fingerprint, "", disk.datMatches, disk.datSameSize);
            }
        }
        disk.readFailed = reader.readFailures() != failures;
        result.damaged = result.damaged || disk.damaged();
        result.verdict = worse(result.verdict, disk.dumpVerdict());
        result.cut = worse(result.cut, disk.cutVerdict());
        writer.endDisk(disk);
    }
    ImageEnd end;
    if (tap != nullptr && !writer.stopped()) end.fingerprint = tap->file();
    if (options.dats != nullptr) {
        end.datsGiven = true;
        if (!source.empty()) {
            const std::string& last = source.back().isText ? source.back().text : source.back().bytes;
            const std::size_t slash = last.find_last_of("/\\");
            end.nameHere = slash == std::string::npos ? last : last.substr(slash + 1);
        }
        options.dats->match(end.fingerprint, end.nameHere, end.datMatches, end.datSameSize);
    }
    result.readError = reader.readError();
    if (result.readError == 0 && tap != nullptr) result.readError = tap->readError();
    if (entry != nullptr && entry->source != nullptr) result.changed = changedWhileRead(*entry->source);
    end.damaged = result.damaged;
    // Damage to the image itself spoils what is cut from it.
    if (result.damaged && result.cut == CutVerdict::Sound) result.cut = CutVerdict::Damaged;
    end.verdict = result.verdict;
    end.cut = result.cut;
    end.readError = result.readError;
    end.changed = result.changed;
    writer.endImage(end);
    return result;
}
