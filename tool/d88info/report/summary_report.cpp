/*
 * Boils the report of an image down to an ImageSummary, adds summaries up into the totals of a
 * run, and gives both as a line of text or of JSON. The collector takes what it needs from each
 * call and then hands the same call on to next_, if there is one, so a full report can be written
 * in the same pass. An image's summary is complete only after endImage, which settles the verdict
 * and the order of the matches. The totals keep their counts by file system under a name, and the
 * writers at the end read that name back.
 */
#include "tool/d88info/report/summary_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "tool/common/catalogue.h"
#include "tool/d88info/identity/fingerprint.h"
#include "tool/d88info/report/json_line.h"
#include "tool/d88info/report/json_names.h"
#include "tool/d88info/report/json_report.h"
#include "tool/d88info/text/text_format.h"
#include "tool/d88info/text/text_forms.h"

namespace {

using nlohmann::json;

// For the summary's own Verdict, which has "unreadable" beside the verdicts on a dump. The
// overload for CutVerdict, also called below, is another function; the type of the argument
// chooses.
const char* verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Sound:
            return "sound";
        case Verdict::Notes:
            return "notes";
        case Verdict::Damaged:
            return "damaged";
        case Verdict::Unreadable:
            break;
    }
    return "unreadable";
}

}  // namespace

void SummaryCollector::beginImage(const ImageHead& head) {
    // Only the source is set here. Disks, matches and file counts are added to what into_ already
    // holds, so it must start out empty for each image.
    into_.source = head.source;
    if (next_ != nullptr) next_->beginImage(head);
}

void SummaryCollector::beginDisk(const DiskHead& head) {
    if (next_ != nullptr) next_->beginDisk(head);
}

void SummaryCollector::endDisk(const DiskFacts& disk) {
    ImageSummary::Disk d;
    d.recognisedAs = disk.recognisedAs;
    d.handledAs = disk.handledAs;
    d.content = disk.content;
    d.map = disk.mapName;
    d.verdict = disk.dumpVerdict();
    d.cut = disk.cutVerdict();
    // filesRead tells a disk whose listing named no system from one that had no listing at all:
    // both have an empty fileSystem.
    if (disk.fileSystem != nullptr) {
        d.filesRead = true;
        d.fileSystem = disk.fileSystem->system;
        d.files = disk.fileSystem->liveFiles();
        d.notWhole = disk.fileSystem->filesNotWhole();
    }
    into_.disks.push_back(d);
    // The disk's index goes with each match, so that the summary can say which disk it belongs to;
    // endImage uses -1 for the image itself.
    for (const DatCatalog::Match& m : disk.datMatches)
        into_.matched.push_back({m.entry, m.rom, disk.head.index, m.badDump});
    // Short and missing files both count in files but not in filesWhole, so the difference is the
    // number of files that are not whole.
    for (const FileFacts& file : disk.files) {
        ++into_.files;
        if (file.state == FileFacts::State::Whole) ++into_.filesWhole;
    }
    if (next_ != nullptr) next_->endDisk(disk);
}

// A read error or a changed image outranks what the disks showed: the verdict is then unreadable
// even if the dump was also found damaged. The cut's verdict is taken over as it is, so the two
// can disagree.
void SummaryCollector::endImage(const ImageEnd& end) {
    // The dump's verdict; the cut's beside it.
    into_.verdict = end.readError != 0 || !end.changed.empty() ? Verdict::Unreadable
                    : end.verdict == DumpVerdict::Damaged      ? Verdict::Damaged
                    : end.verdict == DumpVerdict::Notes        ? Verdict::Notes
                                                               : Verdict::Sound;
    into_.cut = end.cut;
    if (end.readError != 0) into_.reason = std::string("read error: ") + std::strerror(end.readError);
    // At most one reason is kept, and the read error goes first. With neither, the reason is not
    // touched.
    if (end.readError == 0 && !end.changed.empty()) into_.reason = end.changed;
    into_.datsGiven = end.datsGiven;
    // The image's own matches first, then its disks'.
    std::vector<ImageSummary::Match> own;
    for (const DatCatalog::Match& m : end.datMatches) own.push_back({m.entry, m.rom, -1, m.badDump});
    // The disks' matches were added in endDisk, before this call, so the image's own have to be
    // put in at the front. They are gathered in a list first, which keeps their order.
    into_.matched.insert(into_.matched.begin(), own.begin(), own.end());
    // Only the image's own entries of the same size are kept; those of its disks are not taken
    // into the summary.
    for (const DatCatalog::Match& m : end.datSameSize) into_.altered.push_back({m.entry, m.rom, -1, m.badDump});
    if (next_ != nullptr) next_->endImage(end);
}

void SummaryCollector::track(const TrackReport& report) {
    if (next_ != nullptr) next_->track(report);
}

// To be called once for each image. Every counter only grows, and datsGiven stays true once one
// image has set it.
void RunTotals::add(const ImageSummary& image) {
    ++images;
    disks += static_cast<long>(image.disks.size());
    datsGiven = datsGiven || image.datsGiven;
    // Counts images, not matches: an image with three matches adds one.
    if (!image.matched.empty()) ++matched;
    bytes += image.bytes;
    // Goes by the cut's verdict alone, so an image counted as unreadable further down can be
    // counted here too.
    if (image.cut == CutVerdict::Damaged) ++cutDamaged;
    for (const ImageSummary::Disk& d : image.disks) {
        if (!d.filesRead) continue;
        // "unknown" is more than a word to show: filesText and totalsJson compare with it to leave
        // out the counts or to give null, so the three must change together.
        const std::string name = d.fileSystem.empty() ? "unknown" : d.fileSystem;
        auto it =
            std::find_if(bySystem.begin(), bySystem.end(), [&](const SystemFiles& s) { return s.system == name; });
        // A system met for the first time goes to the end, so the totals list systems in the order
        // the run met them. insert returns an iterator to the new element, which holds even if the
        // vector has moved its storage.
        if (it == bySystem.end()) it = bySystem.insert(bySystem.end(), SystemFiles{name, 0, 0, 0});
        ++it->disks;
        // A disk with 41 files, 1 of them not whole, adds 40 to whole and 1 to notWhole.
        it->whole += d.files - d.notWhole;
        it->notWhole += d.notWhole;
    }
    switch (image.verdict) {
        case Verdict::Sound:
            ++sound;
            break;
        case Verdict::Notes:
            ++notes;
            break;
        case Verdict::Damaged:
            ++damaged;
            break;
        case Verdict::Unreadable:
            ++unreadable;
            break;
    }
}

namespace {

// "ENTRY (ROM)" of each match, as the JSON has given them since they came.
json named(const std::vector<ImageSummary::Match>& matches) {
    json names = json::array();
    for (const ImageSummary::Match& m : matches) names.push_back(datText(m.entry) + " (" + datText(m.rom) + ")");
    return names;
}

// Each match in full: the entry, the file, the disk matched (null for the
// image), and whether its DAT marks it a bad dump.
json detailed(const std::vector<ImageSummary::Match>& matches) {
    json all = json::array();
    for (const ImageSummary::Match& m : matches) {
        all.push_back({{"entry", datText(m.entry)},
                       {"rom", datText(m.rom)},
                       {"disk", m.disk >= 0 ? json(m.disk) : json(nullptr)},
                       {"bad_dump", m.badDump}});
    }
    return all;
}

}  // namespace

std::string summaryText(const ImageSummary& image) {
    // The column is ten wide, just the length of "unreadable", so the sources line up whatever the
    // verdict.
    std::string text = format("%-10s ", verdictName(image.verdict)) + shownChain(image.source);
    // Without a disk there is nothing more to tell than the reason. An unreadable image that did
    // give disks goes on, and has its reason at the end of the line.
    if (image.verdict == Verdict::Unreadable && image.disks.empty()) return text + ": " + image.reason + "\n";
    text +=
        format(": %lu disk%s (", static_cast<unsigned long>(image.disks.size()), image.disks.size() == 1 ? "" : "s");
    for (std::size_t i = 0; i < image.disks.size(); ++i) {
        const int as = image.disks[i].handledAs;
        // The letter is looked up only for a known disk, as a negative number must not index
        // kKnownDisks.
        text += (i == 0 ? "" : ", ") + (as < 0 ? std::string("-") : std::string(1, kKnownDisks[as].letter));
    }
    text += ")";
    if (image.files > 0) {
        text += format("; %d of %d files whole, cut %s", image.filesWhole, image.files, verdictName(image.cut));
    } else {
        text += "; no file of Disk A, B or C";
    }
    // The first disk alone decides whether this part is shown. A later disk without a listing
    // would then show as "unknown", its system being empty.
    if (!image.disks.empty() && image.disks.front().filesRead) {
        // Each disk's file system, and how many of its files are not whole.
        text += "; files:";
        for (std::size_t i = 0; i < image.disks.size(); ++i) {
            const ImageSummary::Disk& d = image.disks[i];
            text += format("%s disk %lu ", i == 0 ? "" : ",", static_cast<unsigned long>(i));
            text += d.fileSystem.empty() ? std::string("unknown")
                                         : format("%s %ld file%s, %ld not whole", d.fileSystem.c_str(), d.files,
                                                  d.files == 1 ? "" : "s", d.notWhole);
        }
    }
    if (!image.disks.empty()) {
        // Enough of each disk's content fingerprint to tell dumps apart by eye.
        text += "; content";
        // The first four bytes only; summaryJson gives the whole hash.
        for (const ImageSummary::Disk& disk : image.disks) text += " " + hexOf(disk.content.data(), 4);
    }
    if (image.datsGiven) {
        // Which disk matched, where it is a disk's entry; a bad dump as its
        // DAT marks it.
        std::string names;
        for (const ImageSummary::Match& m : image.matched) {
            // A match on the second disk that is marked bad reads "ENTRY (ROM, disk 1, a bad dump
            // by its DAT)"; one of the image itself has no disk in it.
            names += (names.empty() ? "" : ", ") + datText(m.entry) + " (" + datText(m.rom);
            if (m.disk >= 0) names += format(", disk %d", m.disk);
            if (m.badDump) names += ", a bad dump by its DAT";
            names += ")";
        }
        std::string altered;
        for (const ImageSummary::Match& m : image.altered) {
            altered += (altered.empty() ? "" : ", ") + datText(m.entry) + " (" + datText(m.rom) + ")";
        }
        // "no DAT entry" is said only when both lists are empty. With altered entries alone, the
        // line goes straight to them, and with both kinds it gives both.
        if (!image.matched.empty()) {
            text += "; matches " + shownText(names);
        } else if (image.altered.empty()) {
            text += "; no DAT entry";
        }
        if (!image.altered.empty()) text += "; a bad or altered dump of " + shownText(altered);
    }
    if (image.verdict == Verdict::Unreadable) text += "; " + image.reason;
    return text + "\n";
}

std::string summaryJson(const ImageSummary& image) {
    json disks = json::array();
    for (std::size_t i = 0; i < image.disks.size(); ++i) {
        json disk{{"index", i},
                  {"recognised_as", letterJson(image.disks[i].recognisedAs)},
                  {"handled_as", letterJson(image.disks[i].handledAs)},
                  {"content_sha1", hexOf(image.disks[i].content)},
                  {"verdict", verdictName(image.disks[i].verdict)},
                  {"cut_verdict", cutVerdictJson(image.disks[i].cut)}};
        if (!image.disks[i].map.empty()) disk["map"] = image.disks[i].map;
        // No "file_system" at all means that no listing was read; one whose "system" is null was
        // read but not recognised.
        if (image.disks[i].filesRead) {
            const ImageSummary::Disk& d = image.disks[i];
            disk["file_system"] = json{{"system", d.fileSystem.empty() ? json(nullptr) : json(d.fileSystem)},
                                       {"files", d.files},
                                       {"not_whole", d.notWhole}};
        }
        disks.push_back(disk);
    }
    // The three "dat" members are null where no DATs were given, and an empty array where they
    // were given and nothing was found.
    const json rest{{"verdict", verdictName(image.verdict)},
                    {"cut_verdict", cutVerdictJson(image.cut)},
                    {"reason", image.reason.empty() ? json(nullptr) : json(image.reason)},
                    {"disks", disks},
                    {"files", image.files},
                    {"files_whole", image.files > 0 ? json(image.filesWhole) : json(image.files)},
                    {"bytes", image.bytes},
                    {"dat_matches", image.datsGiven ? named(image.matched) : json(nullptr)},
                    {"dat_match_details", image.datsGiven ? detailed(image.matched) : json(nullptr)},
                    {"dat_altered", image.datsGiven ? named(image.altered) : json(nullptr)}};
    // The source is passed as a part of its own, since the keys of rest come out sorted and would
    // otherwise put it near the end.
    return jsonLine({sourceMembers(image.source), jsonMembers(rest)});
}

namespace {

// The text brings its own leading space and closing semicolon, so that totalsText can drop it in,
// or an empty string, without a gap. The count is of images; the files are summed over all the
// DATs.
std::string datsText(const RunTotals& t) {
    if (!t.datsGiven) return "";
    std::size_t files = 0;
    for (const DatCatalog::Loaded& dat : t.dats) files += dat.files;
    return format(" %ld matched a DAT entry (of %lu file%s in %lu DAT%s, loaded in %.2f s before the check);",
                  t.matched, static_cast<unsigned long>(files), files == 1 ? "" : "s",
                  static_cast<unsigned long>(t.dats.size()), t.dats.size() == 1 ? "" : "s", t.datSeconds);
}

json datsJson(const RunTotals& t) {
    if (!t.datsGiven) return nullptr;
    json dats = json::array();
    for (const DatCatalog::Loaded& dat : t.dats) dats.push_back(json{{"path", dat.path}, {"files", dat.files}});
    return dats;
}

}  // namespace

// " files of N88-BASIC (3 disks) 40 whole, 1 not whole; files of unknown (2 disks);".
std::string filesText(const RunTotals& t) {
    std::string text;
    for (const RunTotals::SystemFiles& s : t.bySystem) {
        text += format(" files of %s (%ld disk%s)", s.system.c_str(), s.disks, s.disks == 1 ? "" : "s");
        // For disks of no known system only their number is told, though add() has summed their
        // files too.
        if (s.system != "unknown") text += format(" %ld whole, %ld not whole", s.whole, s.notWhole);
        text += ";";
    }
    return text;
}

// The c_str() pointers belong to temporary strings that live until this whole expression ends,
// which is long enough for format. Moved into a pointer variable beforehand, they would dangle.
std::string totalsText(const RunTotals& t) {
    return format(
        "total: %ld image%s, %ld disk%s: %ld sound, %ld with notes, %ld damaged (%ld where d88cut cuts), %ld "
        "unreadable;%s%s %ld entr%s skipped;%s %" PRIu64 " bytes read; %.2f s\n",
        t.images, t.images == 1 ? "" : "s", t.disks, t.disks == 1 ? "" : "s", t.sound, t.notes, t.damaged, t.cutDamaged,
        t.unreadable,
        t.unreadableArchives > 0
            ? format(" %ld archive%s unreadable;", t.unreadableArchives, t.unreadableArchives == 1 ? "" : "s").c_str()
            : "",
        filesText(t).c_str(), t.skipped, t.skipped == 1 ? "y" : "ies", datsText(t).c_str(), t.bytes, t.seconds);
}

std::string totalsJson(const RunTotals& t) {
    json rest{{"totals",
               {{"images", t.images},
                {"disks", t.disks},
                {"sound", t.sound},
                {"notes", t.notes},
                {"damaged", t.damaged},
                {"cut_damaged", t.cutDamaged},
                {"unreadable", t.unreadable},
                {"unreadable_archives", t.unreadableArchives},
                {"skipped", t.skipped},
                {"matched", t.datsGiven ? json(t.matched) : json(nullptr)},
                {"dats", datsJson(t)},
                {"dat_seconds", t.datsGiven ? json(t.datSeconds) : json(nullptr)},
                {"bytes_read", t.bytes},
                {"seconds", t.seconds}}}};
    // Left out of the totals where no disk had its files read. It has to go inside "totals", not
    // beside it, hence the two keys.
    if (!t.bySystem.empty()) {
        json systems = json::array();
        for (const RunTotals::SystemFiles& s : t.bySystem) {
            // Turns the name that add() gave back into null, as summaryJson has it for a single
            // disk.
            systems.push_back(json{{"system", s.system == "unknown" ? json(nullptr) : json(s.system)},
                                   {"disks", s.disks},
                                   {"whole", s.whole},
                                   {"not_whole", s.notWhole}});
        }
        rest["totals"]["files_by_system"] = systems;
    }
    return jsonLine({jsonMembers(rest)});
}
