#include "info_report.h"

#include <cinttypes>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue.h"
#include "d88_image.h"
#include "disk_analysis.h"
#include "recognition.h"

namespace {

constexpr int kSectorBytes = 256;
// A listing holds one ID per record a walk passes, and a walk passes at most
// as many records as a sector count can name.
constexpr int kMaxIdsBytes = 4 * D88Image::kMaxTrackRecords;

std::uint8_t idBuffer[kMaxIdsBytes];
// As large as d88cut's transfer buffer, which every catalogue row fits.
std::uint8_t spanBuffer[kTransferBufferSize];

const char* mediaName(int media) {
    switch (media) {
        case 0x00:
            return "2D";
        case 0x10:
            return "2DD";
        case 0x20:
            return "2HD";
        case 0x30:
            return "1D";
        case 0x40:
            return "1DD";
        default:
            return "unknown";
    }
}

// Printable ASCII as it stands, anything else (and the backslash) escaped, so
// that a name of any bytes shows on one line.
void writeEscaped(std::FILE* out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            std::fputc(byte, out);
        } else {
            std::fprintf(out, "\\x%02X", byte);
        }
    }
}

void writeAddress(std::FILE* out, int track, int c, int h, int r) {
    std::fprintf(out, "track %d (C %d, H %d, R %d)", track, c, h, r);
}

void writeTracks(std::FILE* out, D88Image& reader, bool listIds) {
    int present = 0;
    long records = 0;
    for (int track = 0; track < kTrackCount; ++track) {
        const int listed = reader.listSectorIds(track, idBuffer, kMaxIdsBytes);
        if (listed > 0) ++present;
        records += listed / 4;
    }
    std::fprintf(out, "  tracks: %d present, %ld records\n", present, records);
    if (!listIds) return;
    for (int track = 0; track < kTrackCount; ++track) {
        const int listed = reader.listSectorIds(track, idBuffer, kMaxIdsBytes);
        if (listed == 0) continue;
        std::fprintf(out, "    track %d:", track);
        for (int i = 0; i < listed; i += 4) {
            std::fprintf(out, " [%d %d %d %d]", idBuffer[i], idBuffer[i + 1], idBuffer[i + 2], idBuffer[i + 3]);
        }
        std::fputc('\n', out);
    }
}

// The same span read that d88cut makes for the file, so the two programs agree.
void writeFileState(std::FILE* out, D88Image& reader, const CatalogueFile& file) {
    const CutEntry& e = file.entry;
    const SpanStart at = spanStart(e);
    const int wanted = e.skip + e.length;
    const int delivered = reader.readSectors(at.track, at.c, at.h, at.r, kCatalogueSizeCode, spanBuffer, wanted);
    std::fprintf(out, "    %-7s ", file.name);
    writeAddress(out, at.track, at.c, at.h, at.r);
    if (delivered == 0) {
        std::fprintf(out, ": missing, its first sector cannot be read; d88cut does not write it\n");
        return;
    }
    // The sectors read whole, and what the dumping tool recorded about each.
    int track = at.track, c = at.c, h = at.h, r = at.r;
    std::map<std::string, std::vector<std::string>> flagged;  // what: where
    const int pieces = (delivered + kSectorBytes - 1) / kSectorBytes;
    for (int piece = 0; piece < pieces; ++piece) {
        if ((piece + 1) * kSectorBytes <= delivered || delivered == wanted) {
            const RecordFlags flags = recordFlags(reader, track, c, h, r, kCatalogueSizeCode);
            char where[96];
            if (flags.status != 0) {
                const char* meaning = statusMeaning(flags.status);
                std::snprintf(where, sizeof where, "track %d (C %d, H %d, R %d), status 0x%02X", track, c, h, r,
                              flags.status);
                flagged[meaning != nullptr ? std::string("recorded with a ") + meaning
                                           : std::string("recorded with a status that is not 0")]
                    .push_back(where);
            }
            if (flags.deleted != 0) {
                std::snprintf(where, sizeof where, "track %d (C %d, H %d, R %d), deleted-data byte 0x%02X", track, c, h,
                              r, flags.deleted);
                flagged["marked as deleted data"].push_back(where);
            }
        }
        if ((piece + 1) * kSectorBytes <= delivered) reader.stepSector(track, c, h, r);
    }
    if (delivered == wanted) {
        std::fprintf(out, ": whole, %d bytes", e.length);
    } else {
        int shortTrack = at.track, shortC = at.c, shortH = at.h, shortR = at.r;
        for (int piece = 0; piece < delivered / kSectorBytes; ++piece) {
            reader.stepSector(shortTrack, shortC, shortH, shortR);
        }
        const int kept = delivered - e.skip < 0 ? 0 : delivered - e.skip;
        std::fprintf(out, ": short, %d of %d bytes; first missing or short sector ", kept, e.length);
        writeAddress(out, shortTrack, shortC, shortH, shortR);
    }
    for (const auto& [what, places] : flagged) {
        std::fprintf(out, "; %zu sector%s %s:", places.size(), places.size() == 1 ? "" : "s", what.c_str());
        for (std::size_t i = 0; i < places.size(); ++i)
            std::fprintf(out, "%s %s", i == 0 ? "" : ";", places[i].c_str());
    }
    std::fputc('\n', out);
}

// One line an anomaly. Record-level kinds, which a damaged disk may have by
// the thousand, are given once a kind with their count and first places
// unless every one is asked for.
void writeAnomalies(std::FILE* out, const char* indent, const std::vector<Anomaly>& anomalies, bool everyOne) {
    constexpr std::size_t kFirstPlaces = 3;
    std::vector<const char*> kinds;
    std::map<std::string, std::vector<const Anomaly*>> byKind;
    for (const Anomaly& a : anomalies) {
        if (byKind[a.kind].empty()) kinds.push_back(a.kind);
        byKind[a.kind].push_back(&a);
    }
    for (const char* kind : kinds) {
        const std::vector<const Anomaly*>& all = byKind[kind];
        if (everyOne || !all.front()->recordLevel || all.size() == 1) {
            for (const Anomaly* a : all) {
                std::fprintf(out, "%sanomaly: %s (%s): %s\n", indent, a->kind, className(a->anomalyClass),
                             a->particulars.c_str());
            }
            continue;
        }
        std::fprintf(out, "%sanomaly: %s (%s): %zu times;", indent, kind, className(all.front()->anomalyClass),
                     all.size());
        for (std::size_t i = 0; i < all.size() && i < kFirstPlaces; ++i) {
            std::fprintf(out, "%s %s", i == 0 ? "" : ";", all[i]->particulars.c_str());
        }
        std::fprintf(out, "%s\n", all.size() > kFirstPlaces ? "; ..." : "");
    }
}

void writeDisk(std::FILE* out, D88Image& reader, int index, const InfoOptions& options) {
    const std::int64_t offset = reader.diskOffsetOf(index);
    std::fprintf(out, "disk %d at offset %" PRId64 " (0x%08" PRIX64 ")\n", index, offset, offset);
    if (!reader.selectDisk(index)) {
        std::fprintf(out, "  header cannot be read\n");
        return;
    }
    reader.setSectorRange(kFirstSector, kLastSector);
    std::fprintf(out, "  size field: %" PRIu32 " (0x%08" PRIX32 ")\n", reader.diskSize(), reader.diskSize());
    std::fprintf(out, "  name: \"");
    writeEscaped(out, reader.diskName());
    std::fprintf(out, "\"\n  media type: 0x%02X (%s)\n", reader.mediaType(), mediaName(reader.mediaType()));
    writeTracks(out, reader, options.listTracks);
    writeAnomalies(out, "  ", analyseDisk(reader, index), options.listTracks);
    reader.setSectorRange(kFirstSector, kLastSector);

    std::uint8_t boot[kBootSectorBytes];
    const int sum = bootSectorSum(reader, boot);
    const int bySum = recogniseDisk(sum, -1);
    std::fprintf(out, "  boot sum: %d (0x%04X), ", sum, static_cast<unsigned>(sum));
    if (bySum >= 0) {
        std::fprintf(out, "Disk %c", kKnownDisks[bySum].letter);
    } else {
        std::fprintf(out, "not recognised");
    }
    const int disk = recogniseDisk(sum, options.forcedDisk);
    if (options.forcedDisk >= 0) std::fprintf(out, "; handled as Disk %c by the letter", kKnownDisks[disk].letter);
    std::fputc('\n', out);
    if (bySum < 0) {
        // What would have been recognised, and how to force each disk.
        std::fprintf(out, "  recognised sums:");
        for (int known = 0; known < kKnownDiskCount; ++known) {
            const DiskCatalogue& k = kKnownDisks[known];
            std::fprintf(out, "%s %d (0x%04X) Disk %c, letter %c", known == 0 ? "" : ";", k.bootSum,
                         static_cast<unsigned>(k.bootSum), k.letter, k.letter - 'A' + 'a');
        }
        std::fputc('\n', out);
    }
    if (disk < 0) return;

    std::fprintf(out, "  files of Disk %c:\n", kKnownDisks[disk].letter);
    CatalogueFile file;
    for (int i = 0; catalogueFile(kKnownDisks[disk], i, file); ++i) writeFileState(out, reader, file);
}

}  // namespace

void writeInfoReport(std::FILE* out, const char* imageName, D88Image& reader, const InfoOptions& options) {
    // The path as the user gave it, never escaped.
    std::fprintf(out, "image: %s\ndisks: %d\n", imageName, reader.diskCount());
    writeAnomalies(out, "", analyseImage(reader), true);
    for (int index = 0; index < reader.diskCount(); ++index) writeDisk(out, reader, index, options);
}
