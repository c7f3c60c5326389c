/*
 * Compares two D88 dumps, disk by disk, and writes the result as text or JSON. runDiff opens both
 * images, pairs their disks and hands each pair to comparePair, which takes the content
 * fingerprints first; that same scan fills the SideRecords from which compareTracks then lists the
 * differing records. The fingerprints and the unpaired disks decide whether the dumps differ,
 * while the records and files explain where. The exit status is 0 for the same content, 3 for a
 * difference and 1 for a dump that could not be opened or read.
 */
#include "tool/d88info/diff/dump_diff.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "d88/d88_image.h"
#include "diskfs/file_system.h"
#include "platform/platform_file.h"
#include "tool/common/catalogue.h"
#include "tool/common/recognition.h"
#include "tool/common/span_read.h"
#include "tool/d88info/check/image_check.h"
#include "tool/d88info/identity/fingerprint.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/report/json_line.h"
#include "tool/d88info/report/json_report.h"
#include "tool/d88info/scan/disk_scan.h"
#include "tool/d88info/scan/image_facts.h"
#include "tool/d88info/status.h"
#include "tool/d88info/text/text_format.h"
#include "tool/d88info/text/text_forms.h"
#include "tool/d88info/walk/archive_walk.h"

namespace {

using nlohmann::json;

// A dump as named: the file, and the disk where one is named.
struct Dump {
    std::string path;
    int disk = -1;  // every disk
};

// "IMAGE:N" names disk N of IMAGE, unless a file of that whole name is there.
Dump dumpOf(const char* argument) {
    Dump dump{argument, -1};
    // A file really called "a.d88:1" wins over disk 1 of "a.d88".
    if (statusOfName(argument, true).exists) return dump;
    const std::string whole = argument;
    const std::size_t colon = whole.rfind(':');
    // One or two digits may follow the colon. In "a.d88:12" the colon is at 5 of 8 characters, and
    // 8 - 5 = 3 passes; "a.d88:123" gives 4 and is taken as a plain path.
    if (colon == std::string::npos || colon + 1 == whole.size() || whole.size() - colon > 3) return dump;
    if (!std::all_of(whole.begin() + static_cast<std::ptrdiff_t>(colon) + 1, whole.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return dump;
    }
    dump.path = whole.substr(0, colon);
    // Cannot throw or overflow: the tests above leave only one or two digits.
    dump.disk = std::stoi(whole.substr(colon + 1));
    return dump;
}

// A record as a walk found it.
struct WalkedCopy {
    WalkedRecord record;
    int copy;  // 0 for the first record of its ID on the track, 1 for the second...
};

// The records of each track of one dump's disk, numbered by copy, as its
// check walks them.
class SideRecords : public TrackVisitor {
public:
    void beginTrack(int track, std::uint64_t) override {
        track_ = track;
        // Set before any record comes, so a walked track without records yields an empty list and
        // not nullptr, which would have it walked again.
        held_[static_cast<std::size_t>(track)] = true;
        // Copies are counted per track; the same ID on another track starts at 0 again.
        copies_.clear();
    }
    void record(const WalkedRecord& record, const WalkedRecord*) override {
        // After a track was given up for the bound, its remaining records are passed over.
        if (!held_[static_cast<std::size_t>(track_)]) return;
        std::vector<WalkedCopy>& records = tracks_[static_cast<std::size_t>(track_)];
        if (kept_ == kMaxDiffRecords) {
            // Past the bound the track is walked again when it is compared.
            kept_ -= records.size();
            // Swapping with an empty vector frees the memory, where clear() would hold on to the
            // capacity.
            std::vector<WalkedCopy>().swap(records);
            held_[static_cast<std::size_t>(track_)] = false;
            return;
        }
        // The count is raised after its use, so the first record of an ID gets copy 0.
        records.push_back({record, copies_[recordId(record.header)]++});
        ++kept_;
    }
    void sharedTrack(int track, int sameAs) override {
        // The state is copied as it stands now, so the walk of `sameAs` has to be over. of()
        // follows this link one step only, so `sameAs` must be a track that was walked itself.
        held_[static_cast<std::size_t>(track)] = held_[static_cast<std::size_t>(sameAs)];
        sameAs_[static_cast<std::size_t>(track)] = sameAs;
    }

    // The records of `track`, or nullptr where they were not kept.
    const std::vector<WalkedCopy>* of(int track) const {
        if (!held_[static_cast<std::size_t>(track)]) return nullptr;
        const int walked = sameAs_[static_cast<std::size_t>(track)];
        return &tracks_[static_cast<std::size_t>(walked >= 0 ? walked : track)];
    }

    // Track 0 is a valid target, so "shares nothing" has to be -1 and not the zero of an empty
    // array.
    SideRecords() { sameAs_.fill(-1); }

private:
    std::array<std::vector<WalkedCopy>, kTrackCount> tracks_;
    // True from beginTrack on, until the bound drops the track. One that was never begun stays
    // false, and recordsOf walks it when it is compared.
    std::array<bool, kTrackCount> held_{};
    std::array<int, kTrackCount> sameAs_;
    std::unordered_map<std::uint32_t, int> copies_;  // of each ID on the track so far
    int track_ = 0;
    // Records held over all tracks; it does not pass kMaxDiffRecords.
    std::size_t kept_ = 0;
};

// Numbers each record of a walk by its copy.
class Collect : public WalkVisitor {
public:
    explicit Collect(std::vector<WalkedCopy>& into) : into_(into) {}
    bool visit(const WalkedRecord& record, const WalkedRecord*) override {
        // Numbers copies just as SideRecords does, so a track kept by one dump's check and walked
        // afresh for the other still pairs record by record.
        into_.push_back({record, copies_[recordId(record.header)]++});
        return true;
    }

private:
    std::vector<WalkedCopy>& into_;
    std::unordered_map<std::uint32_t, int> copies_;  // of each ID so far
};

// The records the check walks of `track` (none where it walks none): as
// the check's walk kept them, or walked for the diff into `walked` where it
// did not (a track the check leaves out, or one past the bound).
const std::vector<WalkedCopy>& recordsOf(D88Image& reader, const SideRecords& side, int track,
                                         std::vector<WalkedCopy>& walked) {
    // The result refers either into `side` or to `walked`, so it holds only until the next call
    // with the same buffer. The caller keeps one buffer for each dump.
    const std::vector<WalkedCopy>* kept = side.of(track);
    if (kept != nullptr) return *kept;
    walked.clear();
    std::uint64_t start = 0;
    // A track without a start gives the emptied list, so the other dump's records there come out
    // as found on one side only.
    if (!reader.trackStart(track, start)) return walked;
    Collect collect(walked);
    reader.walkTrack(track, collect);
    return walked;
}

// The data of a record as the file holds it, inside its disk.
std::vector<std::uint8_t> dataOf(D88Image& reader, const WalkedRecord& rec) {
    // Sized by the part of the data that lies inside the disk, then cut to what was read. A record
    // that reaches past the end, or a read that fails, therefore shows as shorter data.
    std::vector<std::uint8_t> data(reader.dataInDisk(rec));
    data.resize(reader.readImageBytes(rec.dataPosition(), data.data(), data.size()));
    return data;
}

// One finding, with only the fields of its kind filled in: Status uses a, b and the two deleted
// bytes, Media uses a and b, Data uses bytes and first. `kind` stands first so that
// Difference{kind} sets it and leaves the rest at their defaults.
struct Difference {
    enum class Kind { OnlyInA, OnlyInB, Data, Status, Order, Media } kind;
    int track = 0;
    SectorHeader id{};  // of the record, where the difference is one
    int copy = 0;
    std::uint8_t a = 0, b = 0;  // status and deleted byte, or media type
    std::uint8_t aDeleted = 0, bDeleted = 0;
    long bytes = 0;  // data bytes that differ (a length that differs counts its excess)
    long first = 0;  // the first offset that differs
};

const char* kindName(Difference::Kind kind) {
    switch (kind) {
        case Difference::Kind::OnlyInA:
            return "only-in-a";
        case Difference::Kind::OnlyInB:
            return "only-in-b";
        case Difference::Kind::Data:
            return "data";
        case Difference::Kind::Status:
            return "status";
        case Difference::Kind::Order:
            return "order";
        case Difference::Kind::Media:
            // Media leaves the switch for the return below, so the function has a value on each
            // path while a compiler can still warn of a kind added without a case.
            break;
    }
    return "media";
}

std::string placeText(const Difference& d) {
    // Copies count from 0 inside and from 1 in the text: copy 1 is printed as "copy 2", and the
    // first copy is not mentioned. The JSON gives the number from 0.
    return format("track %d (C %d, H %d, R %d, N %d)%s", d.track, d.id.c, d.id.h, d.id.r, d.id.n,
                  d.copy > 0 ? format(", copy %d", d.copy + 1).c_str() : "");
}

std::string differenceText(const Difference& d) {
    switch (d.kind) {
        case Difference::Kind::OnlyInA:
            return placeText(d) + ": only in A";
        case Difference::Kind::OnlyInB:
            return placeText(d) + ": only in B";
        case Difference::Kind::Data:
            return placeText(d) +
                   format(": data differs in %ld byte%s, the first at %ld", d.bytes, d.bytes == 1 ? "" : "s", d.first);
        case Difference::Kind::Status:
            return placeText(d) + format(": status 0x%02X and deleted-data byte 0x%02X in A, 0x%02X and 0x%02X in B",
                                         d.a, d.aDeleted, d.b, d.bDeleted);
        case Difference::Kind::Order:
            return format("track %d: the records stand in another order", d.track);
        case Difference::Kind::Media:
            break;
    }
    return format("media type 0x%02X in A, 0x%02X in B", d.a, d.b);
}

json differenceJson(const Difference& d) {
    json j{{"kind", kindName(d.kind)}, {"text", differenceText(d)}};
    // A media type belongs to the whole disk and has no track; a changed order belongs to a track
    // but to no single record, so it gets no ID or copy.
    if (d.kind != Difference::Kind::Media) j["track"] = d.track;
    if (d.kind != Difference::Kind::Media && d.kind != Difference::Kind::Order) {
        j["id"] = {d.id.c, d.id.h, d.id.r, d.id.n};
        j["copy"] = d.copy;
    }
    if (d.kind == Difference::Kind::Data) {
        j["bytes"] = d.bytes;
        j["first"] = d.first;
    }
    return j;
}

// The differences of two disks' tracks, track by track.
void compareTracks(D88Image& a, const SideRecords& sideA, D88Image& b, const SideRecords& sideB,
                   std::vector<Difference>& out) {
    // Compared once for the disk, so this difference comes ahead of those of the tracks.
    if (a.mediaType() != b.mediaType()) {
        Difference d{Difference::Kind::Media};
        d.a = static_cast<std::uint8_t>(a.mediaType());
        d.b = static_cast<std::uint8_t>(b.mediaType());
        out.push_back(d);
    }
    std::vector<WalkedCopy> walkedA, walkedB;  // of tracks the checks' walks did not keep
    for (int track = 0; track < kTrackCount; ++track) {
        // Both lists are in use at once and may each lie in a walk buffer, which is why the two
        // calls must not share one.
        const std::vector<WalkedCopy>& ra = recordsOf(a, sideA, track, walkedA);
        const std::vector<WalkedCopy>& rb = recordsOf(b, sideB, track, walkedB);
        // B's records by ID and copy.
        const auto keyOf = [](const WalkedCopy& f) {
            // The ID fills the upper 32 bits and the copy the lower: ID 0x12 with copy 1 gives
            // 0x1200000001. The ID is widened before the shift, which would otherwise push it out
            // of its 32 bits.
            return std::uint64_t{recordId(f.record.header)} << 32 | static_cast<std::uint32_t>(f.copy);
        };
        std::unordered_map<std::uint64_t, std::size_t> inB;
        inB.reserve(rb.size());
        // Copy numbers make each key unique within the track, so no entry overwrites another.
        for (std::size_t i = 0; i < rb.size(); ++i) inB[keyOf(rb[i])] = i;
        std::vector<bool> paired(rb.size(), false);
        std::size_t lastB = 0;
        bool order = false, anyPaired = false;
        const auto place = [track](Difference::Kind kind, const WalkedCopy& f) {
            Difference d{kind};
            d.track = track;
            d.id = f.record.header;
            d.copy = f.copy;
            return d;
        };
        for (const WalkedCopy& fa : ra) {
            const auto partner = inB.find(keyOf(fa));
            // Nothing to compare without a partner; the record also has no say in the question of
            // order.
            if (partner == inB.end()) {
                out.push_back(place(Difference::Kind::OnlyInA, fa));
                continue;
            }
            const WalkedCopy& fb = rb[partner->second];
            paired[partner->second] = true;
            // Order is judged among paired records only. With 1, 2, 3 in A and 1, 3, 2 in B the
            // partners stand at 0, 2, 1, and the step back from 2 to 1 sets the flag. A record
            // that B merely lacks does not set it.
            if (anyPaired && partner->second < lastB) order = true;
            lastB = partner->second;
            anyPaired = true;
            const SectorHeader &ha = fa.record.header, &hb = fb.record.header;
            // Status and data are judged apart, so one record can give two differences.
            if (ha.status != hb.status || ha.deleted != hb.deleted) {
                Difference d = place(Difference::Kind::Status, fa);
                d.a = ha.status;
                d.b = hb.status;
                d.aDeleted = ha.deleted;
                d.bDeleted = hb.deleted;
                out.push_back(d);
            }
            const std::vector<std::uint8_t> da = dataOf(a, fa.record), db = dataOf(b, fb.record);
            if (da != db) {
                Difference d = place(Difference::Kind::Data, fa);
                const std::size_t common = std::min(da.size(), db.size());
                // -1 stands for "none found yet", as offset 0 is a valid first difference.
                d.first = -1;
                for (std::size_t i = 0; i < common; ++i) {
                    if (da[i] == db[i]) continue;
                    ++d.bytes;
                    if (d.first < 0) d.first = static_cast<long>(i);
                }
                // The excess of the longer one counts as differing. For 256 and 512 bytes that
                // agree in the first 256, `bytes` is 256 and `first`, set below, is 256 as well.
                d.bytes += static_cast<long>(std::max(da.size(), db.size()) - common);
                if (d.first < 0) d.first = static_cast<long>(common);
                out.push_back(d);
            }
        }
        // What no record of A claimed is only in B. These follow the findings of A's records, in
        // B's order.
        for (std::size_t i = 0; i < rb.size(); ++i) {
            if (!paired[i]) out.push_back(place(Difference::Kind::OnlyInB, rb[i]));
        }
        // One finding for the track, however many of its records moved.
        if (order) {
            Difference d{Difference::Kind::Order};
            d.track = track;
            out.push_back(d);
        }
    }
}

// How a reading holds a sector of a file.
enum class Held { Sound, Flagged, Missing };
const char* heldName(Held h) { return h == Held::Sound ? "sound" : h == Held::Flagged ? "error" : "missing"; }

// One step of a catalogue file's span: where it lies, how each dump holds it, and whether its
// first copy is among the records that differ.
struct FileSector {
    int track, c, h, r;
    Held a, b;
    bool differs;
};

// The two dumps can give lists of different lengths for the same file; fileSectors counts a step
// that one list lacks as missing there.
std::vector<SpanPiece> piecesOf(D88Image& reader, const CatalogueFile& file) {
    std::vector<SpanPiece> pieces;
    const SpanStart at = spanStart(file.entry);
    readSpan(reader, at.track, at.c, at.h, at.r, kCatalogueSizeCode, file.entry.skip, file.entry.length, nullptr,
             &pieces);
    return pieces;
}

// Where a record's first copy differs: by track and ID.
using Differing = std::set<std::pair<int, std::uint32_t>>;

std::vector<FileSector> fileSectors(D88Image& a, D88Image& b, const CatalogueFile& file, const Differing& differing) {
    const std::vector<SpanPiece> pa = piecesOf(a, file), pb = piecesOf(b, file);
    // The sectors of the span, as the longer reading stepped through them.
    const std::vector<SpanPiece>& longer = pa.size() >= pb.size() ? pa : pb;
    std::vector<FileSector> sectors;
    // Both dumps step through the same span, so index i means the same sector in each list. A list
    // that ends earlier has the rest missing, and a piece whose record carries an error status is
    // flagged.
    const auto held = [](const std::vector<SpanPiece>& pieces, std::size_t i) {
        if (i >= pieces.size()) return Held::Missing;
        return statusIsError(pieces[i].record.header.status) ? Held::Flagged : Held::Sound;
    };
    for (std::size_t i = 0; i < longer.size(); ++i) {
        const SpanPiece& p = longer[i];
        // The set holds first copies only, under the file's size code; a difference in a later
        // copy of the same ID does not mark the sector.
        const bool differs = differing.count({p.track, recordId(p.c, p.h, p.r, kCatalogueSizeCode)}) > 0;
        sectors.push_back({p.track, p.c, p.h, p.r, held(pa, i), held(pb, i), differs});
    }
    return sectors;
}

// A file of the disk's file system, and which reading holds it whole.
struct SystemFile {
    std::string path;
    bool wholeA = false, wholeB = false;
    bool wholeFromBoth = false;  // every sector sound in one reading or the other
    struct Sector {
        SectorRef a, b;
    };
    std::vector<Sector> unsound;  // those not sound in one of the two
};

// With --files: the files of the disk's file system as reading A has it (or,
// where A's holds no known system, B's), each sector in both readings.
std::vector<SystemFile> systemFiles(D88Image& a, D88Image& b, bool& read, std::string& system) {
    std::vector<SystemFile> out;
    FileSystemListing listing;
    D88Image* first = &a;
    D88Image* second = &b;
    // B's listing serves only where A's disk cannot be read as a file system. If neither can,
    // `read` stays as the caller set it and the list is empty.
    if (!readFileSystem(a, nullptr, listing)) {
        first = &b;
        second = &a;
        if (!readFileSystem(b, nullptr, listing)) return out;
    }
    read = true;
    system = listing.system;
    const Geometry& g = listing.geometry;
    // Only the dump without the listing needs its sectors looked up; for the other, the states
    // come with the listing's pieces.
    DiskSectors other(*second);
    for (const DiskFile& f : listing.files) {
        if (f.deleted || f.folder) continue;
        SystemFile file;
        file.path = f.path;
        // A file cut short is whole in neither reading, nor from the two together, however sound
        // its sectors are.
        bool firstWhole = !f.cutShort, secondWhole = !f.cutShort, either = !f.cutShort;
        for (const DiskFile::Piece& piece : f.pieces) {
            const SectorRef& mine = piece.sector;
            // The sector's number on the disk, from 0, with R counted from 1. With 2 heads and 16
            // sectors a track, C 1, H 0, R 3 gives (1 * 2 + 0) * 16 + 3 - 1 = 34. locate() then
            // finds the same place in the other reading by the same geometry.
            const long linear = (static_cast<long>(mine.c) * g.heads + mine.h) * g.sectorsPerTrack + mine.r - 1;
            const SectorRef theirs = other.locate(g, linear);
            const bool soundMine = sectorIsSound(mine.state), soundTheirs = sectorIsSound(theirs.state);
            firstWhole = firstWhole && soundMine;
            secondWhole = secondWhole && soundTheirs;
            // Asked sector by sector: a file damaged in both readings can still be put together
            // when no sector is damaged in both.
            either = either && (soundMine || soundTheirs);
            if (!soundMine || !soundTheirs) {
                // `mine` belongs to the dump that gave the listing, which may be B; the swap keeps
                // `a` for A and `b` for B. The two flags below are turned round in the same way.
                file.unsound.push_back(first == &a ? SystemFile::Sector{mine, theirs}
                                                   : SystemFile::Sector{theirs, mine});
            }
        }
        file.wholeA = first == &a ? firstWhole : secondWhole;
        file.wholeB = first == &a ? secondWhole : firstWhole;
        file.wholeFromBoth = either;
        out.push_back(std::move(file));
    }
    return out;
}

std::string readingsText(const SystemFile& f) {
    if (f.wholeA && f.wholeB) return "whole in A and in B";
    if (f.wholeA) return "whole in A, not in B";
    if (f.wholeB) return "whole in B, not in A";
    return f.wholeFromBoth ? "whole in neither, but each sector is sound in one of them"
                           : "whole in neither, nor from the two";
}

// All that was found about one disk of A against one of B. `contentDiffers` alone enters the
// verdict; the differences, the catalogue files and the system's files say where to look. `files`
// stays empty for a disk that is not recognised, and the system fields are filled only with
// --files.
struct DiskPair {
    int a, b;
    std::vector<Difference> differences;
    bool contentDiffers = false;
    int handledAs = kNotHandled;
    struct File {
        std::string name;
        std::vector<FileSector> sectors;
    };
    std::vector<File> files;
    bool systemRead = false;  // with --files
    std::string system;
    std::vector<SystemFile> systemFiles;
};

// The content fingerprint of disk `index`, its records kept in `side` as
// the check walks them.
std::array<std::uint8_t, 20> contentOf(D88Image& reader, int index, SideRecords& side) {
    std::uint64_t size = 0;
    reader.imageSize(size);
    const DiskHead head = diskHeadOf(index, reader.diskOffsetOf(index), reader.diskHeaderOf(index));
    // The scan does two things at once: it computes the fingerprint and feeds `side` with the
    // records it walks. compareTracks would find `side` empty before this call and walk each track
    // itself.
    return scanDisk(reader, head, std::min<std::uint64_t>(size, kReadLimit), nullptr, nullptr, 0, &side).content;
}

DiskPair comparePair(D88Image& a, int ia, D88Image& b, int ib, const InfoOptions& options) {
    // The values stand in the order of the members, so a member added to DiskPair needs its place
    // here too.
    DiskPair pair{ia, ib, {}, false, kNotHandled, {}, false, {}, {}};
    // Both disks are selected before anything is read; the scans, the track walks and the file
    // reads below rely on it.
    a.selectDisk(ia);
    b.selectDisk(ib);
    // Each holds arrays over all tracks, so they are kept on the heap.
    const auto sideA = std::make_unique<SideRecords>(), sideB = std::make_unique<SideRecords>();
    // Must come before compareTracks, as it fills both sides. The two calls share neither reader
    // nor side, so it does not matter which of them runs first.
    pair.contentDiffers = contentOf(a, ia, *sideA) != contentOf(b, ib, *sideB);
    compareTracks(a, *sideA, b, *sideB, pair.differences);
    // The files of the disk as either reading is taken for.
    std::uint8_t boot[kBootSectorBytes];
    // Set on both readers ahead of the boot sums and the catalogue spans.
    a.setSectorRange(kFirstSector, kLastSector);
    b.setSectorRange(kFirstSector, kLastSector);
    pair.handledAs = recogniseDisk(bootSectorSum(a, boot), options.forcedDisk);
    // B is asked only where A is not recognised, so damage to A's boot sector does not cost the
    // comparison of the files.
    if (pair.handledAs < 0) pair.handledAs = recogniseDisk(bootSectorSum(b, boot), options.forcedDisk);
    if (pair.handledAs >= 0) {
        Differing differing;
        for (const Difference& d : pair.differences) {
            // Only findings about a first copy count here, which includes records that one dump
            // lacks. Order and media type name no record.
            if (d.kind != Difference::Kind::Order && d.kind != Difference::Kind::Media && d.copy == 0) {
                differing.insert({d.track, recordId(d.id)});
            }
        }
        CatalogueFile file;
        for (int i = 0; catalogueFile(kKnownDisks[pair.handledAs], i, file); ++i) {
            pair.files.push_back({file.name, fileSectors(a, b, file, differing)});
        }
    }
    if (options.files) pair.systemFiles = systemFiles(a, b, pair.systemRead, pair.system);
    return pair;
}

void writeText(Console& out, const Dump& da, const Dump& db, const std::vector<DiskPair>& pairs,
               const std::vector<std::string>& unpaired, bool differ) {
    out.print("diff: A %s, B %s\n", escapedBytes(da.path).c_str(), escapedBytes(db.path).c_str());
    for (const std::string& line : unpaired) out.print("%s\n", line.c_str());
    for (const DiskPair& p : pairs) {
        // The heading goes by the fingerprints, whereas the differences below are printed in
        // either case.
        out.print("disk %d of A and disk %d of B: %s\n", p.a, p.b,
                  !p.contentDiffers ? "the same content"
                                    : format("%lu difference%s", static_cast<unsigned long>(p.differences.size()),
                                             p.differences.size() == 1 ? "" : "s")
                                          .c_str());
        for (const Difference& d : p.differences) out.print("  %s\n", differenceText(d).c_str());
        // The fingerprints differ but no record does: said outright, so the heading's "0
        // differences" is not read as equality.
        if (p.contentDiffers && p.differences.empty()) {
            out.write("  the contents differ where no record does (a track the check does not walk)\n");
        }
        for (const DiskPair::File& f : p.files) {
            long touched = 0, soundA = 0, soundB = 0, soundEither = 0;
            for (const FileSector& s : f.sectors) {
                touched += s.differs;
                soundA += s.a == Held::Sound;
                soundB += s.b == Held::Sound;
                soundEither += s.a == Held::Sound || s.b == Held::Sound;
            }
            // A file with no differing sector and all of its sectors sound in both dumps gets no
            // line. One with 9 of 10 sectors sound in A and 10 in B is printed.
            if (touched == 0 && soundA == soundB && soundA == static_cast<long>(f.sectors.size())) continue;
            out.print("  %-7s %ld of its %lu sectors differ; sound in A %ld, in B %ld, in either %ld", f.name.c_str(),
                      touched, static_cast<unsigned long>(f.sectors.size()), soundA, soundB, soundEither);
            for (const FileSector& s : f.sectors) {
                // Only sectors that tell the dumps apart are listed. One flagged in both with
                // equal data is missing from the list but still lowers the counts of sound ones.
                if (s.a == s.b && !s.differs) continue;
                out.print("; track %d (C %d, H %d, R %d): %s in A, %s in B%s", s.track, s.c, s.h, s.r, heldName(s.a),
                          heldName(s.b), s.differs ? ", data or status differ" : "");
            }
            out.write("\n");
        }
        if (p.systemRead) {
            // Only the files one reading or the other holds damaged.
            for (const SystemFile& f : p.systemFiles) {
                // A file cut short is printed even with no unsound sector, since it is whole in
                // neither.
                if (f.unsound.empty() && f.wholeA && f.wholeB) continue;
                out.print("  file \"%s\" (%s): %s", f.path.c_str(), p.system.c_str(), readingsText(f).c_str());
                for (const SystemFile::Sector& s : f.unsound) {
                    out.print("; C %d H %d R %d: %s in A, %s in B", s.a.c, s.a.h, s.a.r, sectorStateName(s.a.state),
                              sectorStateName(s.b.state));
                }
                out.write("\n");
            }
        }
    }
    out.print("%s\n", differ ? "the dumps differ" : "the dumps hold the same content");
}

void writeJson(Console& out, const Dump& da, const Dump& db, const std::vector<DiskPair>& pairs,
               const std::vector<std::string>& unpaired, bool differ) {
    json disks = json::array();
    // Unlike the text, the JSON leaves nothing out: each catalogue file comes with all its
    // sectors, and files whole in both dumps are there too.
    for (const DiskPair& p : pairs) {
        json differences = json::array();
        for (const Difference& d : p.differences) differences.push_back(differenceJson(d));
        json files = json::array();
        for (const DiskPair::File& f : p.files) {
            json sectors = json::array();
            for (const FileSector& s : f.sectors) {
                sectors.push_back(json{{"track", s.track},
                                       {"c", s.c},
                                       {"h", s.h},
                                       {"r", s.r},
                                       {"a", heldName(s.a)},
                                       {"b", heldName(s.b)},
                                       {"differs", s.differs}});
            }
            files.push_back(json{{"name", f.name}, {"sectors", sectors}});
        }
        json disk{{"a", p.a},
                  {"b", p.b},
                  {"same_content", !p.contentDiffers},
                  {"differences", differences},
                  {"files", files}};
        // The key is present only where a file system was read, so a reader of the JSON can tell
        // "not read" from "read, without files".
        if (p.systemRead) {
            json systemFiles = json::array();
            for (const SystemFile& f : p.systemFiles) {
                json sectors = json::array();
                for (const SystemFile::Sector& s : f.unsound) {
                    sectors.push_back(json{{"track", s.a.track},
                                           {"c", s.a.c},
                                           {"h", s.a.h},
                                           {"r", s.a.r},
                                           {"a", sectorStateName(s.a.state)},
                                           {"b", sectorStateName(s.b.state)}});
                }
                systemFiles.push_back(json{{"path", f.path},
                                           {"whole_in_a", f.wholeA},
                                           {"whole_in_b", f.wholeB},
                                           {"whole_from_both", f.wholeFromBoth},
                                           {"sectors", sectors}});
            }
            disk["file_system"] = json{{"system", p.system}, {"files", systemFiles}};
        }
        disks.push_back(disk);
    }
    const json rest{
        {"diff", {{"a", da.path}, {"b", db.path}}}, {"unpaired", unpaired}, {"disks", disks}, {"differ", differ}};
    out.write(jsonLine({jsonMembers(rest)}));
}

// Opens `dump` in `reader`: a D88 image that holds the disk it names.
Status openDump(const Dump& dump, D88Image& reader) {
    if (const ReadStatus opened = reader.open(dump.path.c_str()); !opened) {
        return Status::failed(cannotOpenImage(opened.reason()));
    }
    // An archive, a picture, a text: nothing of it is a disk to compare.
    std::uint64_t size = 0;
    reader.imageSize(size);
    std::uint8_t head[512];
    const std::size_t got = reader.readImageBytes(0, head, sizeof head);
    // The size is tested first, so a file too short for a header is refused before its first
    // header is asked for.
    if (size < static_cast<std::uint64_t>(kDiskHeaderSize) || notD88Image(reader.diskHeaderOf(0), size) ||
        beginsAsArchive(head, got)) {
        return Status::failed("is no D88 image (an archive, or another file): --diff compares two D88 images");
    }
    // A dump named without a disk has -1 here and passes.
    if (dump.disk >= reader.diskCount()) {
        return Status::failed(format("holds no disk %d (its disks: %d)", dump.disk, reader.diskCount()));
    }
    return Status();
}

}  // namespace

int runDiff(const char* aName, const char* bName, const InfoOptions& options, Console& out) {
    const Dump da = dumpOf(aName), db = dumpOf(bName);
    std::unique_ptr<D88Image> a(new D88Image), b(new D88Image);
    // Both dumps are opened before anything is compared; the first that fails is warned of and
    // ends the run without a report.
    for (const auto& [dump, reader] : {std::pair<const Dump&, D88Image&>{da, *a}, {db, *b}}) {
        if (const Status opened = openDump(dump, reader); !opened) {
            out.warn(escapedBytes(dump.path).c_str(), opened.reason().c_str());
            return 1;
        }
    }
    std::vector<DiskPair> pairs;
    std::vector<std::string> unpaired;
    if (da.disk >= 0 || db.disk >= 0) {
        // One disk against the other dump's disk of the same index, or the one named.
        const int ia = da.disk >= 0 ? da.disk : db.disk, ib = db.disk >= 0 ? db.disk : da.disk;
        // openDump has already checked the disks that were named, so only an index taken over from
        // the other dump can be too high. It counts as unpaired and thus as a difference.
        if (ia >= a->diskCount() || ib >= b->diskCount()) {
            unpaired.push_back(
                format("disk %d of %s is not there", ia >= a->diskCount() ? ia : ib, ia >= a->diskCount() ? "A" : "B"));
        } else {
            pairs.push_back(comparePair(*a, ia, *b, ib, options));
        }
    } else {
        // Disks are paired by index. With 3 in A and 2 in B, disks 0 and 1 are compared and disk 2
        // is only in A.
        const int both = std::min(a->diskCount(), b->diskCount());
        for (int i = 0; i < both; ++i) pairs.push_back(comparePair(*a, i, *b, i, options));
        for (int i = both; i < a->diskCount(); ++i) unpaired.push_back(format("disk %d only in A", i));
        for (int i = both; i < b->diskCount(); ++i) unpaired.push_back(format("disk %d only in B", i));
    }
    // Asked after all comparisons, since they do the reading.
    const bool failed = a->readError() != 0 || b->readError() != 0;
    bool differ = !unpaired.empty();
    // The listed differences are not consulted here: fingerprints and unpaired disks alone make
    // the dumps differ.
    for (const DiskPair& p : pairs) differ = differ || p.contentDiffers;
    if (options.json) {
        writeJson(out, da, db, pairs, unpaired, differ);
    } else {
        writeText(out, da, db, pairs, unpaired, differ);
    }
    // The report is already written at this point, but a read error overrides its verdict: the
    // status is 1 whether or not a difference was found. Where both dumps failed, only A's error
    // is told.
    if (failed) {
        const bool inA = a->readError() != 0;
        const Status read = Status::ofSystem(inA ? a->readError() : b->readError(), "read error");
        out.warn(escapedBytes(inA ? da.path : db.path).c_str(), read.reason().c_str());
        return 1;
    }
    return differ ? 3 : 0;
}
