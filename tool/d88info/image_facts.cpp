/*
 * Collects what is reported about one open image into plain structures, so that printing needs no
 * further reads. gatherImageFacts takes the image's own anomalies, then each disk in order;
 * gatherDisk reads the header, walks the tracks, sums the boot sector and picks a catalogue, whose
 * files gatherFile then reads. The reader carries the selected disk and the sector range from call
 * to call, so the order of steps in gatherDisk matters. Both static buffers are shared by all
 * calls, so only one gathering may run at a time.
 */
#include "image_facts.h"

#include "catalogue.h"
#include "d88_image.h"
#include "name_text.h"
#include "recognition.h"

namespace {

constexpr int kSectorBytes = 256;
// A listing holds one ID per record a walk passes, and a walk passes at most
// as many records as a sector count can name.
constexpr int kMaxIdsBytes = 4 * D88Image::kMaxTrackRecords;

std::uint8_t idBuffer[kMaxIdsBytes];
// As large as d88cut's transfer buffer, which every catalogue row fits.
std::uint8_t spanBuffer[kTransferBufferSize];

// Text with no control character (C0, DEL or C1) in it: a name with one is no
// text to show, whatever a converter makes of it.
bool printable(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x20 || b == 0x7F) return false;
        // UTF-8 writes the C1 controls U+0080 to U+009F as C2 80 to C2 9F, so the second byte
        // decides: C2 85 is refused, C2 A5 (the yen sign) passes.
        if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) return false;
    }
    return true;
}

// The same span read that d88cut makes for the file, so the two programs agree.
FileFacts gatherFile(D88Image& reader, const CatalogueFile& file) {
    FileFacts facts;
    const CutEntry& e = file.entry;
    const SpanStart at = spanStart(e);
    facts.name = file.name;
    facts.start = {at.track, at.c, at.h, at.r};
    facts.length = e.length;
    // The read begins `skip` bytes before the file's first byte, so those bytes count towards the
    // read but not towards the file. With skip 100 and length 1000, 1100 are wanted; if 700
    // arrive, the file has 600.
    const int wanted = e.skip + e.length;
    const int delivered = reader.readSectors(at.track, at.c, at.h, at.r, kCatalogueSizeCode, spanBuffer, wanted);
    if (delivered == 0) return facts;
    facts.state = delivered == wanted ? FileFacts::State::Whole : FileFacts::State::Short;
    facts.bytes = delivered == wanted ? e.length : (delivered - e.skip < 0 ? 0 : delivered - e.skip);
    // The sectors read, and what the dumping tool recorded about each.
    int track = at.track, c = at.c, h = at.h, r = at.r;
    // A whole read may end inside its last sector, so it rounds up: 1100 bytes touch 5 sectors. A
    // short one rounds down: 700 bytes fill 2, which leaves the walk below standing on the third,
    // the first not read in full.
    const int whole = delivered == wanted ? (delivered + kSectorBytes - 1) / kSectorBytes : delivered / kSectorBytes;
    for (int piece = 0; piece < whole; ++piece) {
        const RecordFlags flags = recordFlags(reader, track, c, h, r, kCatalogueSizeCode);
        if (flags.status != 0 || flags.deleted != 0)
            facts.flagged.push_back({{track, c, h, r}, flags.status, flags.deleted});
        reader.stepSector(track, c, h, r);
    }
    if (facts.state == FileFacts::State::Short) facts.firstMissingOrShort = {track, c, h, r};
    return facts;
}

DiskFacts gatherDisk(D88Image& reader, int index, bool listTracks, int forcedDisk) {
    DiskFacts facts;
    facts.index = index;
    facts.offset = reader.diskOffsetOf(index);
    std::uint8_t header[kDiskHeaderSize];
    // On failure only the index and offset are filled in, and headerReadable stays false to tell
    // the writers to stop there.
    if (!reader.readDiskHeader(index, header) || !reader.selectDisk(index)) return facts;
    facts.headerReadable = true;
    reader.setSectorRange(kFirstSector, kLastSector);
    facts.sizeField = reader.diskSize();
    facts.nameBytes = reader.diskName();
    facts.nameIsText = shiftJisToUtf8(facts.nameBytes, facts.nameText) && printable(facts.nameText);
    if (!facts.nameIsText) facts.nameText.clear();
    facts.mediaType = reader.mediaType();
    facts.writeProtected = header[DiskHeader::kWriteProtectOffset] != 0;
    for (int track = 0; track < kTrackCount; ++track) {
        const int listed = reader.listSectorIds(track, idBuffer, kMaxIdsBytes);
        if (listed == 0) continue;
        ++facts.tracksPresent;
        facts.records += listed / 4;
        if (!listTracks) continue;
        std::vector<std::array<std::uint8_t, 4>> ids;
        for (int i = 0; i < listed; i += 4)
            ids.push_back({idBuffer[i], idBuffer[i + 1], idBuffer[i + 2], idBuffer[i + 3]});
        facts.trackIds.emplace_back(track, std::move(ids));
    }
    facts.anomalies = analyseDisk(reader, index);
    // Set again so that the boot and file reads below use this range whatever the analysis left in
    // the reader.
    reader.setSectorRange(kFirstSector, kLastSector);

    std::uint8_t boot[kBootSectorBytes];
    facts.bootSum = bootSectorSum(reader, boot);
    // Asked twice so that the report can tell what the sum alone says from what the user's letter
    // makes of the disk.
    facts.recognisedAs = recogniseDisk(facts.bootSum, kNoForcedDisk);
    facts.handledAs = recogniseDisk(facts.bootSum, forcedDisk);
    facts.forced = forcedDisk != kNoForcedDisk;
    if (facts.handledAs < 0) return facts;
    CatalogueFile file;
    for (int i = 0; catalogueFile(kKnownDisks[facts.handledAs], i, file); ++i)
        facts.files.push_back(gatherFile(reader, file));
    return facts;
}

}  // namespace

bool ImageFacts::damaged() const {
    for (const Anomaly& a : anomalies) {
        if (a.anomalyClass == AnomalyClass::Damage) return true;
    }
    for (const DiskFacts& disk : disks) {
        // Anomalies of a disk with no catalogue do not count here, though those of the image
        // itself always do.
        if (disk.handledAs < 0) continue;
        for (const Anomaly& a : disk.anomalies) {
            if (a.anomalyClass == AnomalyClass::Damage) return true;
        }
        for (const FileFacts& file : disk.files) {
            if (file.state != FileFacts::State::Whole) return true;
        }
    }
    return false;
}

ImageFacts gatherImageFacts(const char* path, D88Image& reader, bool listTracks, int forcedDisk) {
    ImageFacts facts;
    facts.path = path;
    facts.anomalies = analyseImage(reader);
    for (int index = 0; index < reader.diskCount(); ++index) {
        facts.disks.push_back(gatherDisk(reader, index, listTracks, forcedDisk));
    }
    return facts;
}
