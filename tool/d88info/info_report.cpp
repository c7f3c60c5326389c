/*
 * Writes the report on one image, as text or through the JSON writer, and returns whether the
 * image counts as damaged. writeInfoReport gathers all facts first, so nothing is printed until
 * the reading is done. The text then goes from the image's anomalies to each disk, where writeDisk
 * prints the header's facts, the anomalies, the boot sum and, for a disk with a catalogue, its
 * files. The printing functions take only the facts and fixed tables, never the reader.
 */
#include "info_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue.h"
#include "d88_image.h"
#include "disk_analysis.h"
#include "image_facts.h"
#include "info_json.h"

namespace {

// Printable ASCII as it stands, anything else (and the backslash) escaped, so
// that a name of any bytes shows on one line.
void writeEscaped(std::FILE* out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        // Without the cast a signed char of 0x8A would be widened to a negative int and print as
        // FFFFFF8A.
        const auto byte = static_cast<unsigned char>(*p);
        // The backslash is escaped too, as \x5C, so that a \x in the output can only be an escape.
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

void writePlace(std::FILE* out, const SectorPlace& p) { writeAddress(out, p.track, p.c, p.h, p.r); }

void writeFile(std::FILE* out, const FileFacts& file) {
    std::fprintf(out, "    %-7s ", file.name.c_str());
    writePlace(out, file.start);
    switch (file.state) {
        case FileFacts::State::Missing:
            std::fprintf(out, ": missing, its first sector cannot be read; d88cut does not write it\n");
            // No sector was read, so there are no flags to list, and the line already ends in the
            // text above.
            return;
        case FileFacts::State::Whole:
            std::fprintf(out, ": whole, %d bytes", file.bytes);
            break;
        case FileFacts::State::Short:
            std::fprintf(out, ": short, %d of %d bytes; first missing or short sector ", file.bytes, file.length);
            writePlace(out, file.firstMissingOrShort);
            break;
    }
    // What the dumping tool recorded about the sectors read, grouped by what
    // it means.
    std::map<std::string, std::vector<std::string>> flagged;
    // A sector with both a status and a deleted-data byte goes into two groups, so the counts
    // printed may add up to more than the sectors flagged.
    for (const FlaggedSector& s : file.flagged) {
        // Large enough for any values: the longer text, the deleted-data one, has 43 fixed
        // characters, and four ints of at most 11 each bring it to 87, plus the terminator.
        char where[96];
        const SectorPlace& p = s.place;
        if (s.status != 0) {
            const char* meaning = statusMeaning(s.status);
            std::snprintf(where, sizeof where, "track %d (C %d, H %d, R %d), status 0x%02X", p.track, p.c, p.h, p.r,
                          s.status);
            // Status values with no known meaning share one group; the number in each place still
            // tells them apart.
            flagged[meaning != nullptr ? std::string("recorded with a ") + meaning
                                       : std::string("recorded with a status that is not 0")]
                .push_back(where);
        }
        if (s.deleted != 0) {
            std::snprintf(where, sizeof where, "track %d (C %d, H %d, R %d), deleted-data byte 0x%02X", p.track, p.c,
                          p.h, p.r, s.deleted);
            flagged["marked as deleted data"].push_back(where);
        }
    }
    // The map is sorted by its text, so the groups come in alphabetical order, not in the order
    // the sectors were read.
    for (const auto& [what, places] : flagged) {
        std::fprintf(out, "; %zu sector%s %s:", places.size(), places.size() == 1 ? "" : "s", what.c_str());
        for (std::size_t i = 0; i < places.size(); ++i) {
            std::fprintf(out, "%s %s", i == 0 ? "" : ";", places[i].c_str());
        }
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
        // The lookup creates an empty list for a kind not met before, which is how a new kind is
        // noticed, so this must run before the push below. `kinds` keeps the order of first
        // appearance, which the map, sorted by name, would lose.
        if (byKind[a.kind].empty()) kinds.push_back(a.kind);
        byKind[a.kind].push_back(&a);
    }
    for (const char* kind : kinds) {
        const std::vector<const Anomaly*>& all = byKind[kind];
        // The first anomaly speaks for its whole kind, here and for the class printed in the
        // summary line, so all anomalies of one kind are expected to share both.
        if (everyOne || !all.front()->recordLevel || all.size() == 1) {
            for (const Anomaly* a : all) {
                std::fprintf(out, "%sanomaly: %s (%s): %s\n", indent, a->kind, className(a->anomalyClass),
                             a->particulars.c_str());
            }
            continue;
        }
        std::fprintf(out, "%sanomaly: %s (%s): %zu times;", indent, kind, className(all.front()->anomalyClass),
                     all.size());
        // Five anomalies a to e print as "5 times; a; b; c; ...", and exactly three print without
        // the dots.
        for (std::size_t i = 0; i < all.size() && i < kFirstPlaces; ++i) {
            std::fprintf(out, "%s %s", i == 0 ? "" : ";", all[i]->particulars.c_str());
        }
        std::fprintf(out, "%s\n", all.size() > kFirstPlaces ? "; ..." : "");
    }
}

void writeDisk(std::FILE* out, const DiskFacts& disk, bool everyAnomaly) {
    std::fprintf(out, "disk %d at offset %" PRId64 " (0x%08" PRIX64 ")\n", disk.index, disk.offset, disk.offset);
    if (!disk.headerReadable) {
        std::fprintf(out, "  header cannot be read\n");
        return;
    }
    std::fprintf(out, "  size field: %" PRIu32 " (0x%08" PRIX32 ")\n", disk.sizeField, disk.sizeField);
    std::fprintf(out, "  name: \"");
    writeEscaped(out, disk.nameBytes.c_str());
    std::fputc('"', out);
    // A name in plain ASCII already reads correctly in the quotes, so the converted text is added
    // only when some byte is 0x80 or above.
    const bool ascii = std::all_of(disk.nameBytes.begin(), disk.nameBytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && disk.nameIsText) std::fprintf(out, " (Shift_JIS: %s)", disk.nameText.c_str());
    std::fprintf(out, "\n  media type: 0x%02X (%s)\n", disk.mediaType, mediaName(disk.mediaType));
    std::fprintf(out, "  tracks: %d present, %ld records\n", disk.tracksPresent, disk.records);
    for (const auto& [track, ids] : disk.trackIds) {
        std::fprintf(out, "    track %d:", track);
        for (const auto& id : ids) std::fprintf(out, " [%d %d %d %d]", id[0], id[1], id[2], id[3]);
        std::fputc('\n', out);
    }
    writeAnomalies(out, "  ", disk.anomalies, everyAnomaly);

    std::fprintf(out, "  boot sum: %d (0x%04X), ", disk.bootSum, static_cast<unsigned>(disk.bootSum));
    if (disk.recognisedAs >= 0) {
        std::fprintf(out, "Disk %c", kKnownDisks[disk.recognisedAs].letter);
    } else {
        std::fprintf(out, "not recognised");
    }
    // handledAs indexes the table without a test here, so a forced disk must have been given a
    // valid index when it was gathered.
    if (disk.forced) std::fprintf(out, "; handled as Disk %c by the letter", kKnownDisks[disk.handledAs].letter);
    std::fputc('\n', out);
    // Tests the sum and not the letter, so the list also appears for a disk that was forced.
    if (disk.recognisedAs < 0) {
        // What would have been recognised, and how to force each disk.
        std::fprintf(out, "  recognised sums:");
        for (int known = 0; known < kKnownDiskCount; ++known) {
            const DiskCatalogue& k = kKnownDisks[known];
            // The table holds capitals and the letter to type is the small one: 'B' is 66, and 66
            // - 65 + 97 gives 98, 'b'.
            std::fprintf(out, "%s %d (0x%04X) Disk %c, letter %c", known == 0 ? "" : ";", k.bootSum,
                         static_cast<unsigned>(k.bootSum), k.letter, k.letter - 'A' + 'a');
        }
        std::fputc('\n', out);
    }
    if (disk.handledAs < 0) return;
    std::fprintf(out, "  files of Disk %c:\n", kKnownDisks[disk.handledAs].letter);
    for (const FileFacts& file : disk.files) writeFile(out, file);
}

}  // namespace

bool writeInfoReport(std::FILE* out, const char* imageName, D88Image& reader, const InfoOptions& options) {
    const ImageFacts facts = gatherImageFacts(imageName, reader, options.listTracks, options.forcedDisk);
    // Returns before any text is written, so that the output holds nothing but JSON lines.
    if (options.json) {
        writeInfoJson(out, facts);
        return facts.damaged();
    }
    // The path as the user gave it, never escaped.
    std::fprintf(out, "image: %s\ndisks: %zu\n", imageName, facts.disks.size());
    // Anomalies of the image itself are never condensed. Those of a disk are, unless listTracks is
    // set, so that one option governs both the track lists and the full list of anomalies.
    writeAnomalies(out, "", facts.anomalies, true);
    for (const DiskFacts& disk : facts.disks) writeDisk(out, disk, options.listTracks);
    return facts.damaged();
}
