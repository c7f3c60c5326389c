// Hu-BASIC's disks (Sharp X1; also MZ Hu-BASIC and S-OS SWORD): an IPL entry
// in the first sector, a one-byte-a-cluster allocation table (split into low
// and high bits past 128 clusters), a directory of 32-byte entries, and
// clusters of 16 sectors counted from the start of the disk.

#include <cstdio>
#include <string>
#include <vector>

#include "d88/le.h"
#include "diskfs/fs_building.h"
#include "diskfs/name_text.h"
#include "diskfs/systems.h"

namespace {

// Recognises a Hu-BASIC disk and lists its files, driven by a table with one row per disk form.
// Probing tests each row against the allocation table and directory, and the claim it returns
// carries the row and geometry that listing then uses. Listing decodes the allocation table once,
// walks the root directory and descends into folders, following the cluster chain of each live
// entry. One record of cluster owners serves the whole walk, so shared and looping chains show up,
// and lost clusters can be counted only after the walk.
struct Layout {
    const char* variant;
    int cylinders, sectorsPerTrack;
    long fatSector;
    int fatSectors;
    long directorySector;
    int clusters;
    int reserved;  // clusters 0 .. reserved - 1 hold the system's own
    int mediaType;
};

// The cluster counts follow from the sizes: 2D has 40 x 2 x 16 = 1,280 sectors, so 80 clusters;
// 2HD has 77 x 2 x 26 = 4,004, so 250 with 4 sectors left over. The reserved clusters cover the
// table and the root directory: on 2HD the directory at sector 32 is cluster 2, hence 3 reserved.
constexpr Layout kLayouts[] = {
    {"2D", 40, 16, 14, 1, 16, 80, 2, 0x00},
    {"2DD", 80, 16, 14, 2, 16, 160, 2, 0x10},
    {"2HD", 77, 26, 28, 2, 32, 250, 3, 0x20},
};
constexpr int kLayoutCount = static_cast<int>(sizeof kLayouts / sizeof kLayouts[0]);
constexpr int kSectorsPerCluster = 16;
// 16 sectors of 256 bytes hold 128 entries, exactly one cluster.
constexpr int kDirectorySectors = 16;
constexpr int kEntryBytes = 32;
constexpr int kSectorBytes = 256;

// No odd track is set, so even a 2HD disk is counted at 256 bytes a sector throughout, as
// kSectorBytes assumes.
Geometry geometryOf(const Layout& l) {
    Geometry g;
    g.cylinders = l.cylinders;
    g.heads = 2;
    g.sectorsPerTrack = l.sectorsPerTrack;
    g.sizeCode = 1;
    return g;
}

// The table, one value a cluster: past 128 clusters each sector holds the
// low seven bits of 128 clusters in its first half and their high bits in
// its second, an end mark (0x80-0x8F) standing in the low half. An end mark
// is kept apart from the cluster numbers it would meet once joined (0x82 is
// cluster 130 on such a disk), as kEnd with the mark's low four bits.
constexpr unsigned kEnd = 0x1000;
constexpr unsigned kNoValue = 0x2000;  // a low half of 0x90-0xFF: neither

struct Fat {
    std::vector<unsigned> values;  // `clusters` of them
    bool read = false;
    bool sound = true;
};

// Decodes the table into one value a cluster. The result counts as unread only when the sector
// reported bad is missing; a damaged one is still decoded and left to the probe's checks. The loop
// indexes by cluster number alone, so the bytes must cover all the table's sectors.
Fat readFat(DiskSectors& disk, const Geometry& g, const Layout& l) {
    Fat fat;
    std::string bytes;
    SectorRef bad;
    fat.sound = readRun(disk, g, l.fatSector, l.fatSectors, bytes, &bad);
    fat.read = fat.sound || bad.state != SectorState::Missing;
    const bool split = l.clusters > 128;
    for (int n = 0; n < l.clusters; ++n) {
        // On a split table cluster 130 has its low byte at 256 + 2 = 258 and its high byte 128
        // further on, at 386. Bytes 0x02 and 0x01 there join to 1 << 7 | 2 = 130.
        const std::size_t base =
            split ? static_cast<std::size_t>(n / 128) * kSectorBytes + static_cast<std::size_t>(n % 128)
                  : static_cast<std::size_t>(n);
        const unsigned low = static_cast<unsigned char>(bytes[base]);
        if (low >= 0x80) {
            fat.values.push_back(low <= 0x8F ? kEnd | (low & 0x0F) : kNoValue | low);
        } else {
            fat.values.push_back(split ? static_cast<unsigned>(static_cast<unsigned char>(bytes[base + 128])) << 7 | low
                                       : low);
        }
    }
    return fat;
}

bool isEnd(unsigned v) { return (v & kEnd) != 0 && (v & kNoValue) == 0; }

// Sorts a table value into a link. An end mark of 0x80 means one sector used in the last cluster,
// 0x8F all 16. Next is given only for a number from the first unreserved cluster up to the last,
// so a chain led by it stays within the table; the starting cluster must be checked by the caller,
// as the index is not.
Link linkOf(const Layout& l, const Fat& fat, long cluster) {
    const unsigned v = fat.values[static_cast<std::size_t>(cluster)];
    Link link;
    if (v == 0) {
        link.kind = Link::Free;
    } else if (isEnd(v)) {
        link.kind = Link::End;
        link.lastSectors = static_cast<int>(v & 0x0F) + 1;
    } else if (static_cast<long>(v) < l.clusters && static_cast<int>(v) >= l.reserved) {
        link.kind = Link::Next;
        link.next = static_cast<long>(v);
    } else {
        link.kind = Link::Outside;
        link.next = static_cast<long>(v & 0xFFF);
    }
    return link;
}

// Going through an unsigned byte matters where char is signed: 0xFF would otherwise be -1 and miss
// the end-of-directory test.
std::uint8_t byteAt(const std::string& s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// The first cluster of an entry: its low seven bits at 0x1E, the next seven at 0x1F.
long firstClusterOf(const std::string& e) { return static_cast<long>(byteAt(e, 0x1F)) << 7 | (byteAt(e, 0x1E) & 0x7F); }

class HuBasic : public FileSystemFormat {
public:
    const char* name() const override { return "Hu-BASIC"; }

    Claim probe(DiskSectors& disk, int mediaType, bool forced) const override {
        Claim best = strongestClaim(kLayoutCount, [&](int i) { return probeLayout(disk, kLayouts[i], mediaType); });
        // A told format is honoured only after each row has failed; row 0, 2D, is the fallback
        // when the media type decides nothing.
        if (best.strength == 0 && forced) {
            const int layout = layoutForMedia(kLayouts, mediaType, 0);
            best = toldClaim(kLayouts[layout].variant, geometryOf(kLayouts[layout]), layout,
                             "taken as told; none of its checks held");
        }
        return best;
    }

    void list(DiskSectors& disk, const Claim& claim, FileSystemListing& out) const override {
        // The claim's first layout number must be an index into kLayouts, and its geometry must
        // belong to the same row.
        const Layout& l = kLayouts[claim.layout.at(0)];
        const Geometry& g = claim.geometry;
        const Fat fat = readFat(disk, g, l);
        // Ownership starts past the system's clusters, so an entry pointing into them is refused
        // and they are never counted as lost.
        Listing listing{disk, g, l, fat, ClusterOwners(l.reserved, l.clusters), out};
        std::string root;
        readRun(disk, g, l.directorySector, kDirectorySectors, root);
        listing.entries(root, -1, "", 0);
        const long lost = listing.owners.lost([&](long c) {
            const Link link = linkOf(l, fat, c);
            return link.kind == Link::Next || link.kind == Link::End;
        });
        reportLost(lost, out);
    }

private:
    // The state shared by the recursive walk. Its references borrow from list(), so it must not
    // outlive that call.
    struct Listing {
        DiskSectors& disk;
        const Geometry& g;
        const Layout& l;
        const Fat& fat;
        ClusterOwners owners;
        FileSystemListing& out;

        // Walks one directory, the root or a folder's contents. An incomplete entry at the tail is
        // ignored, and an empty string lists nothing. 0xFF ends the directory, while 0x00 marks a
        // deleted entry that is still listed.
        void entries(const std::string& bytes, int parent, const std::string& prefix, int depth) {
            for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
                const std::string e = bytes.substr(at, kEntryBytes);
                if (byteAt(e, 0) == 0xFF) return;
                if (entriesFull(out)) return;
                entry(e, parent, prefix, depth);
            }
        }

        // Adds one entry to the listing, then follows its chain. The file is stored before the
        // chain is walked because the owners record refers to it by its index.
        void entry(const std::string& e, int parent, const std::string& prefix, int depth) {
            DiskFile f;
            const std::uint8_t mode = byteAt(e, 0);
            f.deleted = mode == 0x00;
            std::string base = e.substr(1, 13), ext = e.substr(0x0E, 3);
            f.rawName = dottedName(withoutPadding(base), withoutPadding(ext));
            f.name = jisX0201Text(f.rawName);
            f.parent = parent;
            f.path = prefix + f.name;
            f.attributeByte = mode;
            f.folder = (mode & 0x80) != 0;
            // The first matching bit decides: a mode of 0x41 is a machine file with the read-only
            // attribute, and a mode with none of the type bits is data.
            f.type = f.folder             ? "folder"
                     : (mode & 0x01) != 0 ? "machine"
                     : (mode & 0x02) != 0 ? "BASIC"
                     : (mode & 0x0C) != 0 ? "ASCII"
                                          : "data";
            f.ascii = f.type == "ASCII";
            if ((mode & 0x10) != 0) addWord(f.attributes, "hidden");
            if ((mode & 0x20) != 0) addWord(f.attributes, "read-after-write");
            if ((mode & 0x40) != 0) addWord(f.attributes, "read-only");
            // The password is said, never used to keep a file from the listing.
            if (byteAt(e, 0x11) != 0x20) addWord(f.attributes, "password " + hexByte(byteAt(e, 0x11)));
            f.size = f.folder ? 0 : readLe16(reinterpret_cast<const std::uint8_t*>(e.data()) + 0x12);
            if (!f.folder && (mode & 0x01) != 0) {
                f.hasAddresses = true;
                f.load = readLe16(reinterpret_cast<const std::uint8_t*>(e.data()) + 0x14);
                f.exec = readLe16(reinterpret_cast<const std::uint8_t*>(e.data()) + 0x16);
            }
            f.firstCluster = firstClusterOf(e);
            const int index = static_cast<int>(out.files.size());
            out.files.push_back(f);
            // A deleted entry claims no clusters, so it cannot clash with a live file that has
            // since taken them.
            if (f.deleted) return;
            DiskFile& file = out.files.back();
            // This test has to come before the chain is followed, since linkOf indexes the table
            // with the cluster unchecked.
            if (!owners.holds(file.firstCluster)) {
                out.anomalies.push_back({FsAnomalyKind::EntryOutside,
                                         file.path + ": its first cluster, " + std::to_string(file.firstCluster) +
                                             ", is not one of the disk's clusters " + std::to_string(l.reserved) + "-" +
                                             std::to_string(l.clusters - 1)});
                file.cutShort = true;
                return;
            }
            const Chain chain =
                owners.follow(file.firstCluster, index, l.clusters, [this](long c) { return linkOf(l, fat, c); });
            reportChain(chain, out.files[static_cast<std::size_t>(index)], out, out.anomalies);
            DiskFile& again = out.files[static_cast<std::size_t>(index)];
            std::uint64_t held = 0;
            // ASCII files are often written with a size of 0: their chain is
            // the file, up to its 0x1A.
            const bool byChain = again.folder || (again.ascii && again.size == 0);
            const std::uint64_t want = byChain ? UINT64_MAX : again.size;
            // Stops once the stated size is met, so clusters beyond it add no sectors. The end
            // mark's sector count applies only to the last cluster of a chain that really ended; a
            // broken chain counts its last cluster whole. A chain of two clusters ending in 0x83
            // has 16 + 4 = 20 sectors.
            for (std::size_t k = 0; k < chain.clusters.size() && held < want; ++k) {
                const bool last = k + 1 == chain.clusters.size() && chain.ended;
                const int sectors = last ? chain.lastSectors : kSectorsPerCluster;
                held += addSectors(disk, g, chain.clusters[k] * kSectorsPerCluster, sectors, want - held, again);
            }
            if (byChain && !again.folder) again.size = held;
            if (!again.folder && held < again.size) {
                out.anomalies.push_back(
                    {FsAnomalyKind::SizeBeyondChain, again.path + ": " + std::to_string(again.size) +
                                                         " bytes, but its chain holds " + std::to_string(held)});
                again.cutShort = true;
            } else {
                // Even with its size met, a file is marked cut short if its chain reached no end
                // mark.
                again.cutShort = !chain.ended;
            }
            tallySectors(again);
            // Refusing shared and looping chains keeps a folder that points back at a parent's
            // clusters from being descended into again; the depth limit bounds the rest.
            if (!again.folder || chain.sharedWith >= 0 || chain.loops) return;
            if (folderTooDeep(depth + 1, again.path, out)) return;
            std::string contents;
            for (const long c : chain.clusters) readRun(disk, g, c * kSectorsPerCluster, kSectorsPerCluster, contents);
            // The path is copied first because the recursion adds to out.files, which may move its
            // elements and leave the reference to this folder dangling.
            const std::string folderPath = again.path + "/";
            entries(contents, index, folderPath, depth + 1);
        }
    };

    // Weighs one row against the disk. A strength of 0 means no match; a full match scores 4 for
    // the table and 1 more for the directory, before the media type is considered.
    static Claim probeLayout(DiskSectors& disk, const Layout& l, int mediaType) {
        Claim claim;
        const Geometry g = geometryOf(l);
        const Fat fat = readFat(disk, g, l);
        if (!fat.read) return claim;
        // The system's clusters: 0 leads to 1, which ends (and 2 ends, on 2HD).
        const unsigned lastOfCluster = kEnd | 0x0F;
        if (fat.values[0] != 0x01 || fat.values[1] != lastOfCluster ||
            (l.reserved == 3 && fat.values[2] != lastOfCluster)) {
            return claim;
        }
        int invalid = 0;
        for (int n = l.reserved; n < l.clusters; ++n) {
            const unsigned v = fat.values[static_cast<std::size_t>(n)];
            if (v != 0 && !isEnd(v) && (static_cast<long>(v) >= l.clusters || static_cast<int>(v) < l.reserved)) {
                ++invalid;
            }
        }
        // Tolerates damage to a sixteenth of the table: 5 bad values on 2D, 10 on 2DD, 15 on 2HD.
        if (invalid > l.clusters / 16) return claim;
        claim.variant = l.variant;
        claim.geometry = g;
        claim.strength = invalid == 0 ? 4 : 3;
        claim.evidence.push_back("the FAT at sector " + std::to_string(l.fatSector) + " opens with 0x01 0x8F" +
                                 (l.reserved == 3 ? " 0x8F" : "") + ", the system's clusters");
        claim.evidence.push_back((invalid == 0 ? "each of its " : "all but " + std::to_string(invalid) + " of its ") +
                                 std::to_string(l.clusters) + " values is free, an end or a cluster");
        // Each entry in use starts on a cluster in use.
        std::string dir;
        readRun(disk, g, l.directorySector, kDirectorySectors, dir);
        int live = 0;
        bool sane = true;
        // An empty directory passes with 0 entries, so a freshly formatted disk also earns the
        // point.
        for (std::size_t at = 0; at + kEntryBytes <= dir.size(); at += kEntryBytes) {
            const std::string e = dir.substr(at, kEntryBytes);
            if (byteAt(e, 0) == 0xFF) break;
            if (byteAt(e, 0) == 0x00) continue;
            ++live;
            const long first = firstClusterOf(e);
            // The range tests come first, as they guard the table index.
            if (first < l.reserved || first >= l.clusters || fat.values[static_cast<std::size_t>(first)] == 0) {
                sane = false;
            }
        }
        if (sane) {
            ++claim.strength;
            claim.evidence.push_back("the directory's " + std::to_string(live) +
                                     " entries in use each start on a cluster in use");
        }
        std::string ipl;
        // The IPL entry adds evidence but no strength, so a disk without one is not held back. Its
        // word at 0x1E is read as a sector number, not as the split cluster number of a directory
        // entry.
        readRun(disk, g, 0, 1, ipl);
        if (ipl.compare(0x0E, 3, "Sys") == 0) {
            claim.evidence.push_back(
                "the IPL entry names \"" + jisX0201Text(ipl.substr(1, 13)) + "\" (Sys), boot flag " +
                hexByte(byteAt(ipl, 0)) + ", from sector " +
                std::to_string(readLe16(reinterpret_cast<const std::uint8_t*>(ipl.data()) + 0x1E)));
        }
        claimMediaType(claim, mediaType, l.mediaType, l.variant);
        return claim;
    }
};

}  // namespace

// The format keeps no state of its own, so one instance, built at the first call, serves all
// callers.
const FileSystemFormat& huBasicFormat() {
    static const HuBasic format;
    return format;
}
