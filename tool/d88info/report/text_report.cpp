/*
 * Writes the facts a check hands over as indented lines for a person, printing them to the Console
 * as each call comes and holding back no text between calls. The TextReport methods write the
 * lines of an image, a disk or a track, and leave the blocks that recur or run long to the helpers
 * above them. Fingerprints, DAT matches and anomalies occur for the image as well as for its
 * disks, so their helpers take the indent: none for the image, two spaces for a disk.
 */
#include "tool/d88info/report/text_report.h"

#include <cinttypes>
#include <map>

#include "platform/platform_file.h"
#include "tool/common/catalogue.h"
#include "tool/common/file_listing.h"
#include "tool/d88info/text/text_format.h"
#include "tool/d88info/text/text_forms.h"

namespace {

void writePlace(Console& out, const SectorPlace& p) {
    out.print("track %d (C %d, H %d, R %d)", p.track, p.c, p.h, p.r);
}

// Builds one line from pieces: name, first sector, state, then a clause for each group of flagged
// sectors. A missing file ends its line at once and lists no flagged sectors; the other states go
// on to the newline at the end.
void writeFile(Console& out, const FileFacts& file) {
    out.print("    %-7s ", file.name.c_str());
    writePlace(out, file.start);
    switch (file.state) {
        case FileFacts::State::Missing:
            out.write(": missing, its first sector cannot be read; d88cut does not write it\n");
            return;
        case FileFacts::State::Whole:
            out.print(": whole, %d bytes", file.bytes);
            break;
        case FileFacts::State::Short:
            out.print(": short, %d of %d bytes; first missing or short sector ", file.bytes, file.length);
            writePlace(out, file.firstMissingOrShort);
            break;
    }
    // What the dumping tool recorded about the sectors read, grouped by what
    // it means.
    std::map<std::string, std::vector<std::string>> flagged;
    // A sector whose status and deleted-data byte are both not 0 is listed in two groups, so the
    // counts of the groups can add up to more than the sectors flagged.
    for (const FlaggedSector& s : file.flagged) {
        const SectorPlace& p = s.place;
        const std::string where = format("track %d (C %d, H %d, R %d)", p.track, p.c, p.h, p.r);
        if (s.status != 0) {
            const char* meaning = statusMeaning(s.status);
            // The deleted-data status is tested first so that it gets its own wording. Statuses
            // without a known meaning share one group, where the hex value beside each place tells
            // them apart.
            const std::string what = s.status == kDeletedDataStatus ? std::string("recorded as deleted data")
                                     : meaning != nullptr           ? std::string("recorded with a ") + meaning
                                                          : std::string("recorded with a status that is not 0");
            flagged[what].push_back(format("%s, status 0x%02X", where.c_str(), s.status));
        }
        if (s.deleted != 0) {
            flagged["marked as deleted data"].push_back(
                format("%s, deleted-data byte 0x%02X", where.c_str(), s.deleted));
        }
    }
    // The map gives the groups in the order of their wording, not of the disk; within a group the
    // places keep the order of file.flagged.
    for (const auto& [what, places] : flagged) {
        out.print("; %lu sector%s %s:", static_cast<unsigned long>(places.size()), places.size() == 1 ? "" : "s",
                  what.c_str());
        for (std::size_t i = 0; i < places.size(); ++i) out.print("%s %s", i == 0 ? "" : ";", places[i].c_str());
    }
    out.write("\n");
}

// One line an anomaly of a kind found once a disk; of a kind found many
// times, one line with its count, its first places and how many more.
void writeAnomalies(Console& out, const char* indent, const AnomalyTally& anomalies) {
    for (const TalliedAnomaly& a : anomalies.all()) {
        const AnomalyKindInfo& info = kindInfo(a.kind);
        // A kind that can occur many times but was counted once takes the plain form too, so no
        // line says "1 times".
        if (!info.manyADisk || a.count == 1) {
            for (const std::string& p : a.particulars) {
                out.print("%sanomaly: %s (%s): %s\n", indent, info.name, className(a.anomalyClass), p.c_str());
            }
            continue;
        }
        out.print("%sanomaly: %s (%s): %ld times;", indent, info.name, className(a.anomalyClass), a.count);
        for (std::size_t i = 0; i < a.particulars.size(); ++i) {
            out.print("%s %s", i == 0 ? "" : ";", a.particulars[i].c_str());
        }
        // The tally may hold fewer particulars than it counted: 12 counted with 3 kept gives "and
        // 9 more".
        const long more = a.count - static_cast<long>(a.particulars.size());
        if (more > 0) out.print("; and %ld more", more);
        out.write("\n");
    }
}

void writeFingerprint(Console& out, const char* indent, const Fingerprint& f) {
    if (!f.taken) {
        out.print("%sfingerprint: not taken, a read failed\n", indent);
        return;
    }
    // Where the source was not read whole, the suffix says that the size and sums cover only the
    // bytes read.
    out.print("%sfingerprint: %" PRIu64 " bytes, CRC32 %s, MD5 %s, SHA-1 %s%s\n", indent, f.size,
              crcText(f.crc32).c_str(), hexOf(f.md5).c_str(), hexOf(f.sha1).c_str(),
              f.whole ? "" : " (only these: the reader reads no further)");
}

// Which entries of the DATs the bytes match, or that none does.
void writeDat(Console& out, const char* indent, const std::vector<DatCatalog::Match>& matches,
              const std::vector<DatCatalog::Match>& sameSize, const std::string& nameHere) {
    for (const DatCatalog::Match& m : matches) {
        out.print("%sdat: \"%s\" of %s in %s (by %s)", indent, shownText(datText(m.rom)).c_str(),
                  shownText(datText(m.entry)).c_str(), shownText(datText(m.set)).c_str(), m.by);
        // Compared as stored, before either name is made fit to show. endDisk passes an empty
        // name, which leaves this part out for disks.
        if (!nameHere.empty() && nameHere != m.rom) out.print(", stored here as \"%s\"", shownText(nameHere).c_str());
        if (m.badDump) out.write(", an entry its DAT marks as a bad dump");
        out.write("\n");
    }
    // Here m.by names the hash that differs, where in the loop above it names the one that
    // matched.
    for (const DatCatalog::Match& m : sameSize) {
        out.print("%sdat: \"%s\" of %s in %s has this name and size but another %s: a bad or altered dump of it\n",
                  indent, shownText(datText(m.rom)).c_str(), shownText(datText(m.entry)).c_str(),
                  shownText(datText(m.set)).c_str(), m.by);
    }
    // Callers come here only when DATs were searched, so this line means a search without result,
    // not that none was made.
    if (matches.empty() && sameSize.empty()) out.print("%sdat: no entry matches\n", indent);
}

// With --files: the system, why it was taken, and a line a file.
void writeFileSystem(Console& out, const FileSystemListing& listing) {
    out.print("  file system: %s\n", fileSystemText(listing).c_str());
    if (listing.system.empty()) return;
    std::string because;
    for (const std::string& e : listing.evidence) because += (because.empty() ? "" : "; ") + e;
    out.print("    evidence: %s\n", because.c_str());
    if (!listing.alsoClaimed.empty()) {
        std::string others;
        for (const std::string& o : listing.alsoClaimed) others += (others.empty() ? "" : ", ") + o;
        out.print("    also claimed by: %s (weaker evidence)\n", others.c_str());
    }
    for (const DiskFile& f : listing.files)
        out.print("    %s: %s\n", f.folder ? "folder" : "file", fileText(f).c_str());
}

}  // namespace

void TextReport::beginImage(const ImageHead& head) {
    // A terminal that shows UTF-8 is shown the name's characters first; any
    // other reader (a file, a pipe) its bytes first, as a script reads them.
    static const bool readable = standardOutputShowsUtf8();
    // Both forms are given only where the path goes beyond ASCII and the chain is text; otherwise
    // the escaped form stands alone, on a terminal too.
    if (readable && beyondAscii(head.path) && chainIsText(head.source)) {
        out_.print("image: %s (bytes: %s)", textChain(head.source).c_str(), escapedChain(head.source).c_str());
    } else {
        out_.print("image: %s", escapedChain(head.source).c_str());
        if (beyondAscii(head.path) && chainIsText(head.source)) {
            out_.print(" (UTF-8: %s)", textChain(head.source).c_str());
        }
    }
    out_.print("\ndisks: %d\n", head.diskCount);
    writeAnomalies(out_, "", head.anomalies);
}

void TextReport::beginDisk(const DiskHead& disk) {
    out_.print("disk %d at offset %" PRId64 " (0x%08" PRIX64 ")\n", disk.index, disk.offset, disk.offset);
    out_.print("  size field: %" PRIu32 " (0x%08" PRIX32 ")\n", disk.sizeField, disk.sizeField);
    out_.print("  name: \"%s\"", escapedBytes(disk.nameBytes).c_str());
    if (beyondAscii(disk.nameBytes) && disk.nameIsText) out_.print(" (Shift_JIS: %s)", disk.nameText.c_str());
    out_.print("\n  media type: 0x%02X (%s)\n", disk.mediaType, mediaName(disk.mediaType));
}

// Only a walked track lists its records; a shared one names the track whose records it has. The
// anomalies at the end are written whatever the state of the walk.
void TextReport::track(const TrackReport& t) {
    if (t.walk == TrackReport::Walk::Shared) out_.print("    track %d: the records of track %d\n", t.track, t.sameAs);
    if (t.walk == TrackReport::Walk::Walked) {
        out_.print("    track %d:", t.track);
        auto join = t.joins.begin();
        // Runs one step past the last record so that a join after it is written too: with 3
        // records, a join whose after is 3 comes at i = 3, where no record is left to print. The
        // joins must be in rising order of after, since the inner loop waits at the first that
        // does not fit.
        for (std::size_t i = 0; i <= t.ids.size(); ++i) {
            for (; join != t.joins.end() && join->after == i; ++join) {
                out_.print(" (joins the walk of track %d of disk %d at %" PRIu64 ": %ld record%s listed there)",
                           join->track, join->disk, join->position, join->records, join->records == 1 ? "" : "s");
            }
            if (i < t.ids.size()) {
                const auto& id = t.ids[i];
                out_.print(" [%d %d %d %d]", id[0], id[1], id[2], id[3]);
            }
        }
        if (t.unlisted > 0) {
            out_.print(" (%ld more record%s not listed: a report lists at most %lu)", t.unlisted,
                       t.unlisted == 1 ? "" : "s", static_cast<unsigned long>(ListedRecords::kMaxListed));
        }
        out_.write("\n");
    }
    for (const TrackReport::Place& p : t.places) {
        out_.print("    anomaly: %s (%s): %s\n", kindInfo(p.kind).name, className(p.anomalyClass),
                   p.particulars.c_str());
    }
}

void TextReport::endDisk(const DiskFacts& disk) {
    out_.print("  tracks: %d present, %ld records\n", disk.tracksPresent, disk.records);
    writeFingerprint(out_, "  ", disk.fingerprint);
    out_.print("  content: SHA-1 %s; %ld record%s of one repeated byte\n", hexOf(disk.content).c_str(),
               disk.uniformRecords, disk.uniformRecords == 1 ? "" : "s");
    if (disk.datsMatched) writeDat(out_, "  ", disk.datMatches, disk.datSameSize, "");
    writeAnomalies(out_, "  ", disk.anomalies);
    out_.print("  boot sum: %d (0x%04X), ", disk.bootSum, static_cast<unsigned>(disk.bootSum));
    // recognisedAs and handledAs are indexes into kKnownDisks, negative for none. They can differ
    // when a letter forces how the disk is handled.
    if (disk.recognisedAs >= 0) {
        out_.print("Disk %c", kKnownDisks[disk.recognisedAs].letter);
    } else {
        out_.write("not recognised");
    }
    if (disk.forced) out_.print("; handled as Disk %c by the letter", kKnownDisks[disk.handledAs].letter);
    out_.write("\n");
    if (disk.recognisedAs < 0 && !sumsShown_) {
        // What would have been recognised, and how to force each disk: once,
        // at the first disk that is none of them.
        sumsShown_ = true;
        out_.write("  recognised sums:");
        for (int known = 0; known < kKnownDiskCount; ++known) {
            const DiskCatalogue& k = kKnownDisks[known];
            // The last letter is the same one in lower case: 'C' is 67, and 67 - 65 + 97 is 99,
            // 'c'.
            out_.print("%s %d (0x%04X) Disk %c, letter %c", known == 0 ? "" : ";", k.bootSum,
                       static_cast<unsigned>(k.bootSum), k.letter, k.letter - 'A' + 'a');
        }
        out_.write("\n");
    }
    // Goes by handledAs, so a disk whose sum is not recognised still gets its file list when a
    // letter forces it.
    if (disk.handledAs >= 0) {
        out_.print("  files of Disk %c:\n", kKnownDisks[disk.handledAs].letter);
        for (const FileFacts& file : disk.files) writeFile(out_, file);
    }
    if (disk.fileSystem != nullptr) writeFileSystem(out_, *disk.fileSystem);
    if (disk.readFailed) out_.write("  read error: a read of this disk failed; what is said of it may be incomplete\n");
}

void TextReport::endImage(const ImageEnd& end) {
    writeFingerprint(out_, "", end.fingerprint);
    if (end.datsGiven) writeDat(out_, "", end.datMatches, end.datSameSize, end.nameHere);
}
