/*
 * Picks the file system a disk holds and produces its listing, and supplies the helpers that the
 * separate formats build their listings with. readFileSystem probes the formats through one
 * DiskSectors, takes the strongest claim and passes it to that format's list, which fills the
 * files and anomalies. The formats in turn use readRun for tables, addSectors to collect a file's
 * pieces, then tallySectors to count their states. That tally must come before damageText and
 * whole() are asked about a file. fileBytes later reads the collected pieces again to give a
 * file's contents.
 */
#include "diskfs/file_system.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "d88/d88_image.h"
#include "diskfs/fs_building.h"
#include "diskfs/fs_limits.h"
#include "diskfs/systems.h"

const std::vector<const FileSystemFormat*>& fileSystemFormats() {
    // The order matters: where two claims are equally strong, readFileSystem takes the format that
    // stands earlier here.
    static const std::vector<const FileSystemFormat*> formats{&n88BasicFormat(), &fat12Format(), &huBasicFormat(),
                                                              &fBasicFormat(), &cpmFormat()};
    return formats;
}

namespace {

std::string folded(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a plain char above 0x7F may be.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return out;
}

}  // namespace

// The CP/M prefixes are tried first because they carry a layout after the colon, which no format's
// own name would match. The remaining names are compared folded on both sides, so "f-basic" finds
// "F-BASIC".
const FileSystemFormat* fileSystemNamed(const std::string& name) {
    const std::string asked = folded(name);
    // "cpm:pc88-2d": CP/M of one layout.
    if (asked.rfind("cp/m:", 0) == 0) return cpmFormatFor(asked.substr(5));
    if (asked.rfind("cpm:", 0) == 0) return cpmFormatFor(asked.substr(4));
    if (asked == "cpm") return &cpmFormat();
    for (const FileSystemFormat* format : fileSystemFormats()) {
        if (folded(format->name()) == asked) return format;
    }
    return nullptr;
}

std::string fileSystemChoices() {
    // This text is written by hand, not built from fileSystemFormats, so a format added there must
    // be named here as well.
    return "n88-basic, fat12, hu-basic, f-basic, cpm or cpm:LAYOUT (pc88-2d, x1-2d, pc88-2hd)";
}

long FileSystemListing::liveFiles() const {
    return static_cast<long>(
        std::count_if(files.begin(), files.end(), [](const DiskFile& f) { return !f.deleted && !f.folder; }));
}

long FileSystemListing::filesNotWhole() const {
    return static_cast<long>(std::count_if(files.begin(), files.end(),
                                           [](const DiskFile& f) { return !f.deleted && !f.folder && !f.whole(); }));
}

std::string hexByte(unsigned value) {
    // Eight bytes are ample: the mask keeps two digits, so "0xFF" and its terminator take five.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

std::string withoutPadding(std::string field) {
    while (!field.empty() && field.back() == ' ') field.pop_back();
    return field;
}

std::string dottedName(const std::string& base, const std::string& ext) {
    return ext.empty() ? base : base + "." + ext;
}

void addWord(std::string& words, const std::string& word) { words += (words.empty() ? "" : ",") + word; }

namespace {

// The bound is said once, whichever is met first: what follows is not listed.
bool sayBound(FileSystemListing& out, const std::string& what) {
    const bool said = std::any_of(out.anomalies.begin(), out.anomalies.end(),
                                  [](const FsAnomaly& a) { return a.kind == FsAnomalyKind::ListingBound; });
    if (!said) out.anomalies.push_back({FsAnomalyKind::ListingBound, what});
    return true;
}

}  // namespace

// Ask this before adding an entry: it turns true once the list already holds the limit, so the
// entry at hand is the first one left out.
bool entriesFull(FileSystemListing& out) {
    if (static_cast<int>(out.files.size()) < kMaxFsEntries) return false;
    return sayBound(out, "more than " + std::to_string(kMaxFsEntries) + " entries; the rest are not listed");
}

bool folderTooDeep(int depth, const std::string& path, FileSystemListing& out) {
    // A folder exactly at the limit is still read; only the next level down is refused.
    if (depth <= kMaxFolderDepth) return false;
    return sayBound(out,
                    "folders nested more than " + std::to_string(kMaxFolderDepth) + " deep; " + path + " is not read");
}

void reportLost(long lost, FileSystemListing& out) {
    if (lost <= 0) return;
    out.anomalies.push_back(
        {FsAnomalyKind::LostClusters, std::to_string(lost) + " clusters in use in the FAT that no file holds"});
}

void claimMediaType(Claim& claim, int mediaType, int layoutMedia, const char* variant) {
    if (mediaType != layoutMedia) return;
    ++claim.strength;
    claim.evidence.push_back("the media type, " + hexByte(static_cast<unsigned>(mediaType)) + ", is " + variant + "'s");
}

// The strength stays 0 because no check held. The layout must be set all the same, since
// readFileSystem gives up on a forced claim without one.
Claim toldClaim(const char* variant, const Geometry& g, int layout, const char* why) {
    Claim claim;
    claim.variant = variant;
    claim.geometry = g;
    claim.layout = {layout};
    claim.evidence.push_back(why);
    return claim;
}

std::string damageText(const DiskFile& f) {
    std::string text;
    // firstBad is an index into pieces that tallySectors sets; it stays -1 for a file that is only
    // cut short, and then no place is named.
    if (f.firstBad >= 0) {
        const SectorRef& at = f.pieces[static_cast<std::size_t>(f.firstBad)].sector;
        text += "first bad sector " + placeText(at) + " (" + sectorStateName(at.state) + "); ";
    }
    text += std::to_string(f.damaged) + " with CRC errors, " + std::to_string(f.missing) + " missing, " +
            std::to_string(f.shortSectors) + " short, of " + std::to_string(f.pieces.size()) + " sectors";
    if (f.cutShort) text += "; its chain holds less than the file";
    return text;
}

std::string placeText(const SectorRef& at) {
    return "C " + std::to_string(at.c) + " H " + std::to_string(at.h) + " R " + std::to_string(at.r);
}

std::uint64_t addSectors(DiskSectors& disk, const Geometry& g, long first, long count, std::uint64_t bytes,
                         DiskFile& file) {
    std::uint64_t added = 0;
    // Stops at whichever runs out first, sectors or bytes. With 256-byte sectors and 600 bytes to
    // place, three pieces are added that use 256, 256 and 88; with 0 bytes none is.
    for (long i = 0; i < count && added < bytes; ++i) {
        DiskFile::Piece piece;
        piece.sector = disk.locate(g, first + i);
        // The size comes from the geometry, not from the sector found, so a missing sector still
        // takes its place and the bytes after it keep their offsets.
        const auto size = static_cast<std::uint64_t>(g.bytesOf(piece.sector.track));
        piece.used = static_cast<std::uint16_t>(std::min(size, bytes - added));
        added += piece.used;
        file.pieces.push_back(piece);
    }
    return added;
}

// The counts are added to, not reset, so a second call on the same file would double them.
void tallySectors(DiskFile& file) {
    for (std::size_t i = 0; i < file.pieces.size(); ++i) {
        const SectorState state = file.pieces[i].sector.state;
        switch (state) {
            case SectorState::Whole:
                break;
            case SectorState::Deleted:
                // Deleted marks are counted for information only; whole() does not look at them.
                ++file.deletedMarks;
                break;
            case SectorState::CrcError:
                ++file.damaged;
                break;
            case SectorState::Short:
                ++file.shortSectors;
                break;
            case SectorState::Missing:
                ++file.missing;
                break;
        }
        if (!sectorIsSound(state) && file.firstBad < 0) file.firstBad = static_cast<int>(i);
    }
}

// The conditions are tested separately, so one chain can yield several anomalies. The file must
// already have its path, and sharedWith must be an index into the listing's files.
void reportChain(const Chain& chain, const DiskFile& file, const FileSystemListing& out,
                 std::vector<FsAnomaly>& anomalies) {
    const std::string& who = file.path;
    if (chain.loops) {
        anomalies.push_back(
            {FsAnomalyKind::ChainLoops, who + ": its chain comes back to cluster " + std::to_string(chain.leftAt)});
    }
    if (chain.leaves) {
        anomalies.push_back(
            {FsAnomalyKind::ChainLeavesDisk,
             who + ": its chain names cluster " + std::to_string(chain.leftAt) +
                 (chain.clusters.empty() ? "" : " after cluster " + std::to_string(chain.clusters.back()))});
    }
    // With no cluster taken, the fault lies in the directory entry and not in a chain, hence the
    // different kind.
    if (chain.endsEarly && chain.clusters.empty()) {
        anomalies.push_back(
            {FsAnomalyKind::EntryOutside, who + ": its first cluster, " + std::to_string(chain.leftAt) + ", is free"});
    } else if (chain.endsEarly) {
        anomalies.push_back({FsAnomalyKind::ChainEndsEarly,
                             who + ": its chain runs into free cluster " + std::to_string(chain.leftAt)});
    }
    if (chain.sharedWith >= 0) {
        const DiskFile& other = out.files[static_cast<std::size_t>(chain.sharedWith)];
        anomalies.push_back({FsAnomalyKind::ClusterShared,
                             who + " and " + other.path + " both hold cluster " + std::to_string(chain.sharedCluster)});
    }
}

// Appends to whatever bytes already holds, so a caller wanting just this run passes an empty
// string. Reading goes on past an unsound sector, which keeps the later ones at their proper
// offsets.
bool readRun(DiskSectors& disk, const Geometry& g, long first, long count, std::string& bytes, SectorRef* firstBad) {
    bool sound = true;
    for (long i = 0; i < count; ++i) {
        const SectorRef at = disk.locate(g, first + i);
        // Straight into the run's own bytes.
        const std::size_t before = bytes.size();
        bytes.resize(before + static_cast<std::size_t>(g.bytesOf(at.track)));
        disk.readInto(g, at, reinterpret_cast<std::uint8_t*>(&bytes[before]));
        if (!sectorIsSound(at.state) && sound) {
            sound = false;
            if (firstBad != nullptr) *firstBad = at;
        }
    }
    return sound;
}

bool readWholeRun(DiskSectors& disk, const Geometry& g, long first, long count, std::string& bytes) {
    for (long i = 0; i < count; ++i) {
        // On failure, bytes already holds the sectors read so far, the unsound one included.
        if (!readRun(disk, g, first + i, 1, bytes)) return false;
    }
    return true;
}

bool readFileSystem(D88Image& reader, const FileSystemFormat* forced, FileSystemListing& out) {
    out = FileSystemListing();
    DiskSectors disk(reader);
    const FileSystemFormat* taken = forced;
    Claim claim;
    if (forced != nullptr) {
        claim = forced->probe(disk, reader.mediaType(), true);
        // Set before the early return, so a failed forced reading still shows that it was forced.
        out.forced = true;
        // A system that finds no layout at all to read the disk by lists nothing.
        if (claim.layout.empty()) return false;
    } else {
        std::vector<std::pair<const FileSystemFormat*, Claim>> claims;
        for (const FileSystemFormat* format : fileSystemFormats()) {
            Claim c = format->probe(disk, reader.mediaType(), false);
            if (c.strength > 0) claims.emplace_back(format, std::move(c));
        }
        if (claims.empty()) return false;
        // The strongest evidence wins; the first tried, where two are as strong.
        std::stable_sort(claims.begin(), claims.end(),
                         [](const auto& a, const auto& b) { return a.second.strength > b.second.strength; });
        taken = claims.front().first;
        claim = std::move(claims.front().second);
        // Only the format pointers are used from here on, as the first claim has been moved from;
        // the names come out in order of strength.
        for (std::size_t i = 1; i < claims.size(); ++i) out.alsoClaimed.push_back(claims[i].first->name());
    }
    out.system = taken->name();
    out.variant = claim.variant;
    out.evidence = claim.evidence;
    out.geometry = claim.geometry;
    taken->list(disk, claim, out);
    // This must follow list, since the counts and the cutShort flag it relies on are set there.
    for (DiskFile& file : out.files) {
        if (file.deleted || file.folder) continue;
        if (!file.whole()) {
            const std::string text = file.path + ": " + damageText(file);
            out.anomalies.push_back({FsAnomalyKind::FileNotWhole, text});
        }
    }
    // Taken after the listing so that the count includes its searches; the probes ran on the same
    // DiskSectors and are counted too.
    out.headIgnored = disk.headIgnoredCount();
    if (out.headIgnored > 0) {
        out.anomalies.push_back({FsAnomalyKind::HeadIgnored, std::to_string(out.headIgnored) +
                                                                 " searches found a sector only by ignoring "
                                                                 "the head number of its ID"});
    }
    out.sectorsAsked = disk.sectorsAsked();
    return true;
}

// Reads through the reader afresh, so it must still be on the disk the listing was made from.
std::vector<std::uint8_t> fileBytes(D88Image& reader, const FileSystemListing& listing, const DiskFile& file,
                                    std::uint8_t fill, bool endAtEof) {
    DiskSectors disk(reader);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> sector;
    for (const DiskFile::Piece& piece : file.pieces) {
        sector.resize(static_cast<std::size_t>(listing.geometry.bytesOf(piece.sector.track)));
        disk.readInto(listing.geometry, piece.sector, sector.data(), fill);
        // addSectors caps used at the sector's size, so this range stays within the buffer.
        bytes.insert(bytes.end(), sector.begin(), sector.begin() + piece.used);
    }
    if (endAtEof && file.ascii) {
        const auto eof = std::find(bytes.begin(), bytes.end(), std::uint8_t{0x1A});
        // When there is no 0x1A, find returns the end and nothing is erased; otherwise the mark
        // itself goes too.
        bytes.erase(eof, bytes.end());
    }
    return bytes;
}
