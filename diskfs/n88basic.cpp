// N88-BASIC's disks (PC-8801, PC-9801; N-BASIC on 1D): one system track in
// the middle of the disk holds the directory, an ID sector and three copies
// of a one-byte-a-cluster allocation table.

#include <cstdio>
#include <string>
#include <vector>

#include "d88/le.h"
#include "diskfs/fs_building.h"
#include "diskfs/name_text.h"
#include "diskfs/systems.h"

namespace {

// Recognises an N88-BASIC disk and lists its files, driven by a table with one row per disk form.
// Probing reads the system track each row names, scores the allocation table, its copies and the
// directory, and returns a claim carrying the row and geometry. Listing reads the same table and
// directory again, follows each live entry's cluster chain and adds up its sectors to get the
// file's size. Clusters are marked with their owner along the way, so the search for lost ones has
// to come after the last entry.
struct Layout {
    const char* variant;
    int cylinders, heads, sectorsPerTrack;
    int systemC, systemH;
    int directorySectors;  // R1 on
    int fatSectors[3];
    int sectorsPerCluster;
    int clusters;
    int reserved[3];
    int reservedCount;
    int mediaType;
};

// Reserved clusters follow from the system track's place: on 2D it starts at sector (18 x 2 + 1) x
// 16 = 592, and 592 / 8 gives clusters 74 and 75. On 2HD a cluster is a whole track, so C35 H0 is
// cluster 70, and both tracks of cylinder 0 are reserved too. Unused slots hold 0, which is also a
// real cluster number, so reservedCount must bound each loop over them.
constexpr Layout kLayouts[] = {
    {"1D", 35, 1, 16, 18, 0, 12, {14, 15, 16}, 8, 70, {36, 37, 0}, 2, 0x40},
    {"2D", 40, 2, 16, 18, 1, 12, {14, 15, 16}, 8, 160, {74, 75, 0}, 2, 0x00},
    {"2DD", 80, 2, 16, 40, 0, 12, {14, 15, 16}, 16, 160, {80, 0, 0}, 1, 0x10},
    {"2HD", 77, 2, 26, 35, 0, 22, {24, 25, 26}, 26, 154, {0, 1, 70}, 3, 0x20},
};
constexpr int kLayoutCount = static_cast<int>(sizeof kLayouts / sizeof kLayouts[0]);
constexpr int kEntryBytes = 16;
constexpr int kSectorBytes = 256;
constexpr std::uint8_t kSystemCluster = 0xFE;
constexpr std::uint8_t kFreeCluster = 0xFF;
constexpr std::uint8_t kBadCluster = 0xFD;
// An end mark is this plus the sectors used in the last cluster, up to 0xDA on 2HD. Cluster
// numbers stay below 0xA0 and the special marks start at 0xFD, so the ranges do not meet.
constexpr std::uint8_t kLastCluster = 0xC0;

// packed matters only for one-sided disks: it makes D88 track numbers equal cylinder numbers
// instead of twice them.
Geometry geometryOf(const Layout& l, bool packed) {
    Geometry g;
    g.cylinders = l.cylinders;
    g.heads = l.heads;
    g.sectorsPerTrack = l.sectorsPerTrack;
    g.sizeCode = 1;
    if (l.sectorsPerTrack == 26) {
        // C0 H0 of a 2HD disk: 26 sectors of 128 bytes, in FM.
        g.oddTrack = 0;
        g.oddSizeCode = 0;
    }
    g.packedSides = packed;
    return g;
}

// Turns a sector number R of the system track, counted from 1, into a linear sector: on 2HD, R 24
// is (35 x 2 + 0) x 26 + 23 = 1,843.
long systemSector(const Layout& l, int r) {
    return (static_cast<long>(l.systemC) * l.heads + l.systemH) * l.sectorsPerTrack + (r - 1);
}

// What the three copies of the table say.
struct Fat {
    std::vector<std::uint8_t> bytes;  // the copy taken, `clusters` bytes
    int taken = -1;                   // its number, 0-2; -1 where none read
    bool copiesAgree = true;
    int copiesRead = 0;
    std::string disagreement;
};

// Takes the first copy that reads soundly and compares the other sound copies with it. Where all
// three sectors are missing, taken stays -1 and bytes stays empty, so callers must test taken
// before indexing.
Fat readFat(DiskSectors& disk, const Geometry& g, const Layout& l) {
    Fat fat;
    std::vector<std::uint8_t> copies[3];
    bool sound[3] = {};
    for (int i = 0; i < 3; ++i) {
        copies[i].resize(kSectorBytes);
        const SectorRef at = disk.read(g, systemSector(l, l.fatSectors[i]), copies[i].data(), kFreeCluster);
        sound[i] = sectorIsSound(at.state);
        if (at.state != SectorState::Missing) ++fat.copiesRead;
        if (sound[i] && fat.taken < 0) fat.taken = i;
    }
    if (fat.taken < 0) {
        // None reads whole: the first the dump holds at all.
        for (int i = 0; i < 3 && fat.taken < 0; ++i) {
            if (fat.copiesRead > 0) fat.taken = i;
        }
    }
    if (fat.taken < 0) return fat;
    const auto t = static_cast<std::size_t>(fat.taken);
    for (int i = 0; i < 3; ++i) {
        if (static_cast<std::size_t>(i) == t || !sound[i]) continue;
        // Only the bytes that stand for clusters are compared; on 2HD that is 154 of the sector's
        // 256, and differences after them do not count.
        for (int n = 0; n < l.clusters; ++n) {
            if (copies[i][static_cast<std::size_t>(n)] != copies[t][static_cast<std::size_t>(n)]) {
                // Keeps the text of the first difference only; later ones change nothing more.
                if (fat.copiesAgree) {
                    fat.disagreement = "copy " + std::to_string(i + 1) + " (R " + std::to_string(l.fatSectors[i]) +
                                       ") differs from copy " + std::to_string(fat.taken + 1) + " at cluster " +
                                       std::to_string(n) + "; copy " + std::to_string(fat.taken + 1) + " is taken";
                }
                fat.copiesAgree = false;
                break;
            }
        }
    }
    fat.bytes.assign(copies[t].begin(), copies[t].begin() + l.clusters);
    return fat;
}

// Sorts a table byte into a link by the row's own limits. On 2D, 0x4C leads to cluster 76 and 0xC3
// ends the chain with 3 sectors used, while 0xC0 and 0xC9 are Outside; on 2DD, with 16 sectors a
// cluster, 0xC9 is an end with 9. The cluster passed in must be below the row's count.
Link linkOf(const Layout& l, const std::vector<std::uint8_t>& fat, long cluster) {
    const std::uint8_t v = fat[static_cast<std::size_t>(cluster)];
    Link link;
    if (v < l.clusters) {
        link.kind = Link::Next;
        link.next = v;
    } else if (v > kLastCluster && v <= kLastCluster + l.sectorsPerCluster) {
        link.kind = Link::End;
        link.lastSectors = v - kLastCluster;
    } else if (v == kFreeCluster) {
        link.kind = Link::Free;
    } else if (v == kBadCluster) {
        link.kind = Link::Bad;
    } else if (v == kSystemCluster) {
        link.kind = Link::Reserved;
    } else {
        link.kind = Link::Outside;
        link.next = v;
    }
    return link;
}

// Needed because these clusters lie in the middle of the disk, where a simple lower bound cannot
// shut them out.
bool isReserved(const Layout& l, long cluster) {
    for (int i = 0; i < l.reservedCount; ++i) {
        if (l.reserved[i] == cluster) return true;
    }
    return false;
}

// The entries of the directory, in stored order, up to the first that was
// never used.
struct Entry {
    std::string bytes;  // 16
    SectorRef sector;
};
// Reads sector by sector, 16 entries each, and stops for good at the first entry starting with
// 0xFF. Deleted entries, which start with 0, are returned too, so callers must tell them apart.
// The bytes are copied because the sector buffer is reused.
std::vector<Entry> readDirectory(DiskSectors& disk, const Geometry& g, const Layout& l) {
    std::vector<Entry> entries;
    std::vector<std::uint8_t> sector(kSectorBytes);
    for (int r = 1; r <= l.directorySectors; ++r) {
        const SectorRef at = disk.read(g, systemSector(l, r), sector.data(), kFreeCluster);
        for (int e = 0; e < kSectorBytes / kEntryBytes; ++e) {
            const std::uint8_t* p = sector.data() + e * kEntryBytes;
            if (p[0] == 0xFF) return entries;
            entries.push_back({std::string(reinterpret_cast<const char*>(p), kEntryBytes), at});
        }
    }
    return entries;
}

std::uint8_t byteAt(const std::string& s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// An entry that stands for no file: its attribute has bits no file has.
bool isNoEntry(const std::string& entry) { return (byteAt(entry, 9) & 0x0C) != 0; }

class N88Basic : public FileSystemFormat {
public:
    const char* name() const override { return "N88-BASIC"; }

    Claim probe(DiskSectors& disk, int mediaType, bool forced) const override {
        Claim best = strongestClaim(kLayoutCount, [&](int i) {
            // A one-sided disk's tracks at every other slot, or one a slot.
            Claim c = probeLayout(disk, kLayouts[i], false, mediaType);
            // Both ways of storing a one-sided disk are tried; the packed one wins only when
            // strictly stronger, so a tie keeps every other slot.
            if (kLayouts[i].heads == 1) {
                Claim packed = probeLayout(disk, kLayouts[i], true, mediaType);
                if (packed.strength > c.strength) c = std::move(packed);
            }
            return c;
        });
        if (best.strength == 0 && forced) {
            // The layout the media type names, else 2D.
            const int layout = layoutForMedia(kLayouts, mediaType, 1);
            // A told one-sided disk is taken as stored at every other slot, since no check
            // favoured either way.
            best = toldClaim(kLayouts[layout].variant, geometryOf(kLayouts[layout], false), layout,
                             "taken as told; none of its checks held");
        }
        return best;
    }

    void list(DiskSectors& disk, const Claim& claim, FileSystemListing& out) const override {
        const Layout& l = kLayouts[claim.layout.at(0)];
        const Geometry& g = claim.geometry;
        Fat fat = readFat(disk, g, l);
        if (fat.taken < 0) {
            // With no table to read, each cluster is treated as free: entries can still be listed
            // by name, and linkOf has bytes to index.
            fat.bytes.assign(static_cast<std::size_t>(l.clusters), kFreeCluster);
            out.anomalies.push_back({FsAnomalyKind::FatCopiesDiffer, "no copy of the FAT is on the disk"});
        } else if (!fat.copiesAgree) {
            out.anomalies.push_back({FsAnomalyKind::FatCopiesDiffer, fat.disagreement});
        }
        // Ownership covers the disk from cluster 0, unlike a format whose system clusters all come
        // first; reserved ones are tested separately below.
        ClusterOwners owners(0, l.clusters);
        std::vector<std::uint8_t> first(kSectorBytes);
        for (const Entry& entry : readDirectory(disk, g, l)) {
            // A deleted entry is listed whatever its attribute says; the attribute test drops only
            // entries whose name is still in place.
            if (isNoEntry(entry.bytes) && byteAt(entry.bytes, 0) != 0) continue;
            if (entriesFull(out)) break;
            DiskFile file;
            std::string name = entry.bytes.substr(0, 6);
            std::string ext = entry.bytes.substr(6, 3);
            file.deleted = byteAt(entry.bytes, 0) == 0;
            // Deleting overwrites the first character with 0, so only the rest of the name can be
            // shown.
            if (file.deleted) name.erase(0, 1);
            file.rawName = dottedName(withoutPadding(name), withoutPadding(ext));
            file.name = jisX0201Text(file.rawName);
            file.path = file.name;
            const std::uint8_t attribute = byteAt(entry.bytes, 9);
            file.attributeByte = attribute;
            // The BASIC bit is tested first: 0x90 is a write-protected BASIC file, 0x01 a machine
            // file, and 0x00 ASCII.
            file.type = (attribute & 0x80) != 0 ? "BASIC" : (attribute & 0x01) != 0 ? "machine" : "ASCII";
            file.ascii = file.type == "ASCII";
            if ((attribute & 0x10) != 0) addWord(file.attributes, "write-protected");
            if ((attribute & 0x20) != 0) addWord(file.attributes, "encrypted");
            if ((attribute & 0x40) != 0) addWord(file.attributes, "read-after-write");
            file.firstCluster = byteAt(entry.bytes, 10);
            const int index = static_cast<int>(out.files.size());
            out.files.push_back(file);
            if (file.deleted) continue;  // its chain is free again
            // This reference holds for the rest of the pass, because nothing more is added to
            // out.files until the next entry.
            DiskFile& f = out.files.back();
            const Chain chain =
                owners.follow(f.firstCluster, index, l.clusters, [&](long c) { return linkOf(l, fat.bytes, c); });
            // A wrong starting cluster is reported once, here, in place of whatever the chain
            // itself would show.
            if (!owners.holds(f.firstCluster) || isReserved(l, f.firstCluster)) {
                out.anomalies.push_back(
                    {FsAnomalyKind::EntryOutside, f.path + ": its first cluster, " + std::to_string(f.firstCluster) +
                                                      ", is not one of the disk's " + std::to_string(l.clusters) +
                                                      " clusters for files"});
            } else {
                reportChain(chain, f, out, out.anomalies);
            }
            // The directory stores no size, so it is the sum of the chain's sectors. On 2D, a file
            // in two clusters ending in 0xC3 has 8 + 3 = 11 sectors, or 2,816 bytes. A chain that
            // never ended counts its last cluster whole.
            for (std::size_t k = 0; k < chain.clusters.size(); ++k) {
                const bool last = k + 1 == chain.clusters.size() && chain.ended;
                const int sectors = last ? chain.lastSectors : l.sectorsPerCluster;
                f.size += addSectors(disk, g, chain.clusters[k] * l.sectorsPerCluster, sectors, UINT64_MAX, f);
            }
            f.cutShort = !chain.ended;
            tallySectors(f);
            // A machine file's first four data bytes are its load and end addresses, low byte
            // first. The test for pieces guards front(), which must not be called on an empty
            // list.
            if (f.type == "machine" && !f.pieces.empty()) {
                disk.readInto(g, f.pieces.front().sector, first.data());
                f.hasAddresses = true;
                f.load = readLe16(first.data());
                f.hasEnd = true;
                f.end = readLe16(first.data() + 2);
            }
        }
        // Counts clusters the table has in use but no listed file owns; free, bad and system ones
        // are left out.
        const long lost = owners.lost([&](long c) {
            const Link link = linkOf(l, fat.bytes, c);
            return link.kind == Link::Next || link.kind == Link::End;
        });
        reportLost(lost, out);
    }

private:
    // Weighs one row against the disk. A strength of 0 means no match; 4 is for a faultless table,
    // with 1 more each for its copies and its directory, before the media type is considered.
    static Claim probeLayout(DiskSectors& disk, const Layout& l, bool packed, int mediaType) {
        Claim claim;
        const Geometry g = geometryOf(l, packed);
        const Fat fat = readFat(disk, g, l);
        if (fat.taken < 0) return claim;
        const std::string at = "C " + std::to_string(l.systemC) + " H " + std::to_string(l.systemH);
        // The system track's clusters are marked as the system's.
        std::string reserved;
        for (int i = 0; i < l.reservedCount; ++i) {
            // Each reserved cluster must carry the system mark, or the row is dropped at once;
            // this is what chiefly tells the layouts apart, as each looks in its own place.
            if (fat.bytes[static_cast<std::size_t>(l.reserved[i])] != kSystemCluster) return claim;
            reserved += (i == 0 ? "" : ", ") + std::to_string(l.reserved[i]);
        }
        // Every byte is a cluster, an end, free, bad or the system's, and not
        // every one is the system's.
        // (A damaged table may have a few bytes that are none of these.)
        int others = 0, invalid = 0;
        for (int n = 0; n < l.clusters; ++n) {
            const std::uint8_t v = fat.bytes[static_cast<std::size_t>(n)];
            const bool valid = v < l.clusters || (v > kLastCluster && v <= kLastCluster + l.sectorsPerCluster) ||
                               v == kFreeCluster || v == kBadCluster || v == kSystemCluster;
            if (!valid) ++invalid;
            if (v != kSystemCluster) ++others;
        }
        // A table filled with 0xFE would pass the reserved test, so at least one other value is
        // required. Damage is tolerated up to a sixteenth: 4 bytes on 1D, 10 on 2D and 2DD, 9 on
        // 2HD.
        if (others == 0 || invalid > l.clusters / 16) return claim;
        claim.variant = l.variant;
        claim.geometry = g;
        claim.strength = invalid == 0 ? 4 : 3;
        claim.evidence.push_back("the FAT at " + at + " R " + std::to_string(l.fatSectors[fat.taken]) +
                                 " marks cluster" + (l.reservedCount > 1 ? "s " : " ") + reserved +
                                 " (the system track) as the system's");
        claim.evidence.push_back((invalid == 0 ? "each of its " : "all but " + std::to_string(invalid) + " of its ") +
                                 std::to_string(l.clusters) + " bytes name a cluster, an end, a free or a bad cluster");
        if (fat.copiesAgree && fat.copiesRead == 3) {
            ++claim.strength;
            claim.evidence.push_back("its three copies agree");
        }
        // Each entry in use starts on a cluster the FAT gives to files.
        int live = 0;
        // Stays true for an empty directory, so a blank formatted disk earns the point too.
        bool sane = true;
        for (const Entry& entry : readDirectory(disk, g, l)) {
            if (byteAt(entry.bytes, 0) == 0 || isNoEntry(entry.bytes)) continue;
            ++live;
            const std::uint8_t first = byteAt(entry.bytes, 10);
            for (int i = 0; i < 6; ++i) {
                // Control codes in the six name bytes suggest the sector holds something other
                // than a directory.
                if (byteAt(entry.bytes, static_cast<std::size_t>(i)) < 0x20) sane = false;
            }
            // The range test guards the table index that follows.
            if (first >= l.clusters) {
                sane = false;
            } else {
                const std::uint8_t v = fat.bytes[first];
                if (v == kFreeCluster || v == kSystemCluster) sane = false;
            }
        }
        if (sane) {
            ++claim.strength;
            claim.evidence.push_back("the directory's " + std::to_string(live) +
                                     " entries in use each start on a "
                                     "cluster in use");
        }
        claimMediaType(claim, mediaType, l.mediaType, l.variant);
        // Adds evidence only; packing earns no strength, which keeps the comparison in probe even.
        if (packed) claim.evidence.push_back("its tracks stored one a slot, one side");
        return claim;
    }
};

}  // namespace

// One stateless instance, built at the first call, is shared by all callers and lasts until the
// program ends.
const FileSystemFormat& n88BasicFormat() {
    static const N88Basic format;
    return format;
}
