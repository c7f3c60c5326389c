// F-BASIC's disks (Fujitsu FM-7 and its successors, in D77 images): the ID
// sector at C 0 H 0 R 3, a one-byte-a-cluster allocation table at C 1 H 0 R 1
// (after five bytes of its own), a directory of 29 sectors, and clusters
// counted from cylinder 2 on.

#include <cstdio>
#include <string>
#include <vector>

#include "diskfs/fs_building.h"
#include "diskfs/name_text.h"
#include "diskfs/systems.h"

namespace {

// The cluster counts follow from the other figures: 40 cylinders of 2 heads and 16 sectors make
// 1280 sectors, and the 1216 left after the first 64 give 152 clusters of 8. The 2DD row leaves
// 2496 sectors, or 156 clusters of 16. A row's cluster count must not pass 0xC0, or cluster
// numbers would run into the end marks.
struct Layout {
    const char* variant;
    int cylinders;
    int sectorsPerCluster;
    int clusters;
    char id;  // the first byte of the ID sector
    int mediaType;
};

// A row's index is what a claim carries in its layout, and list picks its row by it. Row 0 also
// serves when a forced reading meets a media type no row has.
constexpr Layout kLayouts[] = {
    {"2D", 40, 8, 152, 'S', 0x00},
    {"2DD", 80, 16, 156, 'E', 0x10},
};
constexpr int kLayoutCount = static_cast<int>(sizeof kLayouts / sizeof kLayouts[0]);
constexpr int kSectorsPerTrack = 16;
constexpr int kSectorBytes = 256;
constexpr int kEntryBytes = 32;
// Linear sector numbers count from 0, with 32 sectors to a cylinder, so C 1 H 0 R 1 is 32. The
// directory's 29 sectors from 35 end at 63, right before the first cluster.
constexpr long kIdSector = 2;             // C 0 H 0 R 3
constexpr long kFatSector = 32;           // C 1 H 0 R 1
constexpr long kDirectorySector = 35;     // C 1 H 0 R 4
constexpr int kDirectorySectors = 29;     // to C 1 H 1 R 16
constexpr long kFirstClusterSector = 64;  // C 2 H 0 R 1
constexpr int kFatOffset = 5;
constexpr std::uint8_t kLastCluster = 0xC0;
constexpr std::uint8_t kLastEmpty = 0xFD;  // the last cluster, none of its sectors used
constexpr std::uint8_t kSystemCluster = 0xFE;
constexpr std::uint8_t kFreeCluster = 0xFF;

// Size code 1 means 256-byte sectors; kSectorBytes, which sizes the buffer in addresses, must stay
// in step with it.
Geometry geometryOf(const Layout& l) {
    Geometry g;
    g.cylinders = l.cylinders;
    g.heads = 2;
    g.sectorsPerTrack = kSectorsPerTrack;
    g.sizeCode = 1;
    return g;
}

// On a 2D disk, cluster 3 starts at 64 + 3 * 8 = sector 88.
long clusterSector(const Layout& l, long cluster) { return kFirstClusterSector + cluster * l.sectorsPerCluster; }

// The range of end marks depends on the layout: 0xC0 to 0xC7 with 8 sectors a cluster, 0xC0 to
// 0xCF with 16. The values accepted here are those linkOf does not call Outside, so the two must
// change together.
bool validValue(const Layout& l, std::uint8_t v) {
    return v < l.clusters || (v >= kLastCluster && v < kLastCluster + l.sectorsPerCluster) || v == kLastEmpty ||
           v == kSystemCluster || v == kFreeCluster;
}

// Turns one table byte into the step a chain takes from that cluster. The cluster number is not
// checked here, so it must lie within the table.
Link linkOf(const Layout& l, const std::string& fat, long cluster) {
    const auto v = static_cast<std::uint8_t>(fat[static_cast<std::size_t>(kFatOffset + cluster)]);
    Link link;
    if (v < l.clusters) {
        link.kind = Link::Next;
        link.next = v;
    } else if (v >= kLastCluster && v < kLastCluster + l.sectorsPerCluster) {
        link.kind = Link::End;
        // The low digit counts from zero: 0xC0 means one sector used, 0xC3 four.
        link.lastSectors = (v & 0x0F) + 1;
    } else if (v == kLastEmpty) {
        // The last cluster holds no sector of the file: the file ends before it.
        link.kind = Link::End;
        // A negative count sets this case apart from a real one; list turns it into zero sectors,
        // so the cluster adds no piece and no bytes.
        link.lastSectors = -1;
    } else if (v == kFreeCluster) {
        link.kind = Link::Free;
    } else if (v == kSystemCluster) {
        link.kind = Link::Reserved;
    } else {
        link.kind = Link::Outside;
        link.next = v;
    }
    return link;
}

std::uint8_t byteAt(const std::string& s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// An entry a file has: its type and flags are among those the system writes.
bool saneEntry(const std::string& e, const Layout& l) {
    // Byte 0 is not looked at, so callers pass over unused and deleted entries before they rely on
    // this.
    return byteAt(e, 0x0B) <= 2 && (byteAt(e, 0x0C) == 0x00 || byteAt(e, 0x0C) == 0xFF) &&
           (byteAt(e, 0x0D) == 0x00 || byteAt(e, 0x0D) == 0xFF) && byteAt(e, 0x0E) < l.clusters;
}

unsigned bigEndian16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned>(byteAt(bytes, at)) << 8 | byteAt(bytes, at + 1);
}

class FBasic : public FileSystemFormat {
public:
    const char* name() const override { return "F-BASIC"; }

    Claim probe(DiskSectors& disk, int mediaType, bool forced) const override {
        // On equal strength the earlier row stays, so 2D wins a tie with 2DD.
        Claim best = strongestClaim(kLayoutCount, [&](int i) { return probeLayout(disk, kLayouts[i], mediaType); });
        if (best.strength == 0 && forced) {
            const int layout = layoutForMedia(kLayouts, mediaType, 0);
            // This claim keeps strength 0 but names a layout, and the layout is what
            // readFileSystem looks for before it lists a forced system.
            best = toldClaim(kLayouts[layout].variant, geometryOf(kLayouts[layout]), layout,
                             "taken as told; none of its checks held");
        }
        return best;
    }

    void list(DiskSectors& disk, const Claim& claim, FileSystemListing& out) const override {
        const Layout& l = kLayouts[claim.layout.at(0)];
        const Geometry& g = claim.geometry;
        std::string fat;
        // Neither this result nor the directory's is tested: an unsound sector still takes up its
        // full length in the buffer, so the offsets of table bytes and entries hold.
        readRun(disk, g, kFatSector, 1, fat);
        std::string dir;
        readRun(disk, g, kDirectorySector, kDirectorySectors, dir);
        // One object serves the whole pass, so a cluster met in a second chain can be traced to
        // the file that took it first, and the unclaimed ones can be counted at the end.
        ClusterOwners owners(0, l.clusters);
        for (std::size_t at = 0; at + kEntryBytes <= dir.size(); at += kEntryBytes) {
            const std::string e = dir.substr(at, kEntryBytes);
            if (byteAt(e, 0) == 0xFF) continue;  // never used
            if (entriesFull(out)) break;
            DiskFile f;
            f.deleted = byteAt(e, 0) == 0x00;
            std::string name = e.substr(0, 8);
            // The 0x00 that marks a deletion stands where the name's first character was, so at
            // most seven characters remain.
            if (f.deleted) name.erase(0, 1);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
            f.rawName = name;
            f.name = jisX0201Text(name);
            f.path = f.name;
            const std::uint8_t type = byteAt(e, 0x0B);
            f.attributeByte = type;
            f.ascii = byteAt(e, 0x0C) == 0xFF;
            // A BASIC program saved as text is ASCII; data and machine code say it beside their type.
            f.type = type == 0 ? (f.ascii ? "ASCII" : "BASIC") : type == 1 ? "data" : "machine";
            if (f.ascii && type != 0) addWord(f.attributes, "ASCII");
            if (byteAt(e, 0x0D) == 0xFF) addWord(f.attributes, "random access");
            f.firstCluster = byteAt(e, 0x0E);
            // Taken before push_back, this is the position the file is about to get. It is also
            // the number reportChain later uses to look up the other holder of a shared cluster.
            const int index = static_cast<int>(out.files.size());
            out.files.push_back(f);
            // A deleted entry is listed without following its chain, so clusters since given to
            // another file are not reported as shared with it.
            if (f.deleted) continue;
            DiskFile& file = out.files.back();
            if (!saneEntry(e, l)) {
                out.anomalies.push_back({FsAnomalyKind::EntryOutside,
                                         file.path + ": its entry names type " + hexByte(type) + " and cluster " +
                                             std::to_string(file.firstCluster) + ", which no file has"});
                // With no chain to follow, the file keeps size 0 and no pieces; this flag is what
                // makes whole() false for it.
                file.cutShort = true;
                continue;
            }
            const Chain chain =
                owners.follow(file.firstCluster, index, l.clusters, [&](long c) { return linkOf(l, fat, c); });
            reportChain(chain, out.files[static_cast<std::size_t>(index)], out, out.anomalies);
            DiskFile& again = out.files[static_cast<std::size_t>(index)];
            for (std::size_t k = 0; k < chain.clusters.size(); ++k) {
                // Only a chain that reached its end mark has a partly used last cluster; in a
                // broken chain the last cluster found counts in full.
                const bool last = k + 1 == chain.clusters.size() && chain.ended;
                const int sectors = last ? (chain.lastSectors < 0 ? 0 : chain.lastSectors) : l.sectorsPerCluster;
                // The directory gives no byte count, so no byte limit is set and the size is a sum
                // of whole sectors. A 2D chain of three clusters ending in 0xC3 has 8 + 8 + 4 = 20
                // sectors, or 5120 bytes.
                again.size += addSectors(disk, g, clusterSector(l, chain.clusters[k]), sectors, UINT64_MAX, again);
            }
            again.cutShort = !chain.ended;
            tallySectors(again);
            if (again.type == "machine" && !again.ascii) addresses(disk, g, again);
        }
        // Free, reserved and invalid table bytes do not count as lost; only links and end marks
        // show a cluster in use.
        const long lost = owners.lost([&](long c) {
            const Link link = linkOf(l, fat, c);
            return link.kind == Link::Next || link.kind == Link::End;
        });
        reportLost(lost, out);
    }

private:
    // A machine-language file opens with 0x00, its length and its load
    // address (big-endian); its exec address stands after the code, behind
    // 0xFF and two bytes.
    static void addresses(DiskSectors& disk, const Geometry& g, DiskFile& f) {
        std::string head;
        std::vector<std::uint8_t> sector(kSectorBytes);
        if (f.pieces.empty()) return;
        disk.readInto(g, f.pieces.front().sector, sector.data());
        head.assign(sector.begin(), sector.end());
        if (byteAt(head, 0) != 0x00) return;
        const unsigned length = bigEndian16(head, 1);
        f.hasAddresses = true;
        f.load = static_cast<std::uint16_t>(bigEndian16(head, 3));
        // Five header bytes, the code, then 0xFF and two bytes come before the exec address. A
        // length of 0x0100 puts it at 5 + 256 + 3 = 264, which is byte 8 of the second sector.
        const std::size_t execAt = 5 + static_cast<std::size_t>(length) + 3;
        const std::size_t piece = execAt / kSectorBytes;
        // An address starting at byte 255 of a sector runs on into the next, so then one more
        // piece must exist. Where the pieces run out, the load address stands and exec keeps its
        // 0.
        if (piece + 1 >= f.pieces.size() + (execAt % kSectorBytes < kSectorBytes - 1 ? 1 : 0)) return;
        std::string tail;
        for (std::size_t p = piece; p < f.pieces.size() && p <= piece + 1; ++p) {
            disk.readInto(g, f.pieces[p].sector, sector.data());
            tail.append(sector.begin(), sector.end());
        }
        const std::size_t inTail = execAt % kSectorBytes;
        if (inTail + 2 <= tail.size()) f.exec = static_cast<std::uint16_t>(bigEndian16(tail, inTail));
    }

    static Claim probeLayout(DiskSectors& disk, const Layout& l, int mediaType) {
        Claim claim;
        const Geometry g = geometryOf(l);
        std::string fat;
        SectorRef bad;
        // Only a missing table sector rules the layout out here; one with a CRC error is still
        // judged by its bytes.
        if (!readRun(disk, g, kFatSector, 1, fat, &bad) && bad.state == SectorState::Missing) return claim;
        if (byteAt(fat, 0) != 0x00 || byteAt(fat, 1) != 0xFF) return claim;
        int invalid = 0;
        for (int n = 0; n < l.clusters; ++n) {
            if (!validValue(l, byteAt(fat, static_cast<std::size_t>(kFatOffset + n)))) ++invalid;
        }
        // Up to 9 bad bytes are tolerated in either layout, as 152 / 16 and 156 / 16 both round
        // down to 9. The claim then starts at 3 instead of 4.
        if (invalid > l.clusters / 16) return claim;
        claim.variant = l.variant;
        claim.geometry = g;
        claim.strength = invalid == 0 ? 4 : 3;
        claim.evidence.push_back("the FAT at C 1 H 0 R 1 opens with 0x00 0xFF");
        claim.evidence.push_back((invalid == 0 ? "each of its " : "all but " + std::to_string(invalid) + " of its ") +
                                 std::to_string(l.clusters) +
                                 " bytes name a cluster, an end, a free or a system cluster");
        std::string id;
        readRun(disk, g, kIdSector, 1, id);
        if (byteAt(id, 0) == static_cast<std::uint8_t>(l.id)) {
            ++claim.strength;
            claim.evidence.push_back(std::string("the ID sector (C 0 H 0 R 3) opens with '") + l.id + "', " +
                                     l.variant + "'s");
        }
        std::string dir;
        readRun(disk, g, kDirectorySector, kDirectorySectors, dir);
        int live = 0;
        // An empty directory leaves this true and so earns its point too.
        bool sane = true;
        for (std::size_t at = 0; at + kEntryBytes <= dir.size(); at += kEntryBytes) {
            const std::string e = dir.substr(at, kEntryBytes);
            if (byteAt(e, 0) == 0xFF || byteAt(e, 0) == 0x00) continue;
            ++live;
            if (!saneEntry(e, l)) sane = false;
        }
        if (sane) {
            ++claim.strength;
            claim.evidence.push_back("the directory's " + std::to_string(live) +
                                     " entries in use each name a type and a cluster the system has");
        }
        claimMediaType(claim, mediaType, l.mediaType, l.variant);
        return claim;
    }
};

}  // namespace

const FileSystemFormat& fBasicFormat() {
    static const FBasic format;
    return format;
}
