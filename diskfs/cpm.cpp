// CP/M 2.2 on the disks of the PC-8801 and the X1: reserved tracks, then a
// directory of 32-byte extents in the first blocks, each extent naming up to
// 16 blocks (8 where block numbers take two bytes). There is no allocation
// table: a disk is taken for CP/M only where every entry is one CP/M writes.

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "diskfs/fs_building.h"
#include "diskfs/name_text.h"
#include "diskfs/systems.h"

namespace {

// Recognizes CP/M disks by their directory alone and lists their files. A row of kLayouts fixes
// the geometry, block size and directory size, and the rest is computed from it. probe() reads the
// directory under each candidate row and makes a claim where the entries hold up under
// entryFault(). list() takes the row's index back from that claim, groups the directory entries by
// user and name, and turns each group's blocks into sectors of one file. A forced probe can claim
// a disk whose entries do not hold up, so list() checks entries and block numbers again itself.
struct Layout {
    const char* variant;
    const char* key;  // as --fs cpm:KEY names it
    int cylinders, sectorsPerTrack;
    int reservedSides;  // track sides before the directory
    int blockSize;
    int maxDir;
    int mediaType;

    long firstDataSector() const { return static_cast<long>(reservedSides) * sectorsPerTrack; }
    // Blocks are numbered from the start of the directory, not of the disk. PC-8801 2D: (40 * 2 *
    // 16 - 64) * 256 / 2048 = 152. For 2HD, 3900 sectors make 487.5 blocks, and the division drops
    // the half block at the end.
    long blocks() const {
        return (static_cast<long>(cylinders) * 2 * sectorsPerTrack - firstDataSector()) * 256 / blockSize;
    }
    // 256 blocks are numbered 0 to 255, which still fits one byte, so two-byte numbers start at
    // 257 blocks. Of the layouts here this holds for 2HD alone, with 487.
    bool wideBlocks() const { return blocks() > 256; }
    // The directory takes the lowest block numbers: 128 entries * 32 / 2048 = 2, so files start at
    // block 2, while the 64 entries of the X1 take one block and leave block 1 to files.
    int directoryBlocks() const { return maxDir * 32 / blockSize; }
    int sectorsPerBlock() const { return blockSize / 256; }
    // Logical extents an entry holds, less one.
    int extentMask() const { return (wideBlocks() ? 8 : 16) * blockSize / 16384 - 1; }
};

// A row's index is what claims carry as their layout and what cpmFormatFor() builds its forms
// from, so the order here has to agree with both.
constexpr Layout kLayouts[] = {
    {"PC-8801 2D", "pc88-2d", 40, 16, 4, 2048, 128, 0x00},
    {"X1 2D", "x1-2d", 40, 16, 4, 2048, 64, 0x00},
    {"PC-8801 2HD", "pc88-2hd", 77, 26, 4, 2048, 128, 0x20},
};
constexpr int kLayoutCount = static_cast<int>(sizeof kLayouts / sizeof kLayouts[0]);
constexpr int kEntryBytes = 32;
constexpr std::uint8_t kFree = 0xE5;

// The size code of 1 stands for sectors of 256 bytes, the size that all sector arithmetic in
// Layout assumes. The odd boot track does not upset it, since it lies within the reserved sides
// and still counts 26 sectors.
Geometry geometryOf(const Layout& l) {
    Geometry g;
    g.cylinders = l.cylinders;
    g.heads = 2;
    g.sectorsPerTrack = l.sectorsPerTrack;
    g.sizeCode = 1;
    if (l.sectorsPerTrack == 26) {
        g.oddTrack = 0;  // the PC-8801's 2HD boot track: 26 sectors of 128 bytes
        g.oddSizeCode = 0;
    }
    return g;
}

// The cast matters where char is signed: 0xE5 would otherwise compare as a negative number and
// never equal kFree. The index is not checked, so callers pass whole 32-byte entries.
std::uint8_t byteAt(const std::string& s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// Block numbers fill bytes 16 to 31, low byte first where they are wide: 0x2C 0x01 is block 300. A
// zero marks an unused place and is skipped; it cannot be a file's block, because block 0 belongs
// to the directory.
std::vector<long> blocksOf(const Layout& l, const std::string& e) {
    std::vector<long> blocks;
    for (int i = 0; i < (l.wideBlocks() ? 8 : 16); ++i) {
        const long b = l.wideBlocks() ? byteAt(e, 16 + 2 * static_cast<std::size_t>(i)) |
                                            static_cast<long>(byteAt(e, 17 + 2 * static_cast<std::size_t>(i))) << 8
                                      : byteAt(e, 16 + static_cast<std::size_t>(i));
        if (b != 0) blocks.push_back(b);
    }
    return blocks;
}

// Why an entry is none CP/M writes; empty where it is one.
std::string entryFault(const Layout& l, const std::string& e) {
    const std::uint8_t user = byteAt(e, 0);
    if (user == kFree) return "";
    if (user > 15) return "a user number of " + std::to_string(user);
    // The top bit of a name byte is an attribute, so it is masked off before the character is
    // judged.
    for (std::size_t i = 1; i < 12; ++i) {
        const unsigned ch = byteAt(e, i) & 0x7Fu;
        if (ch < 0x20 || ch == 0x7F) return "a name with a control character";
    }
    // The extent number is split: five bits here and the higher part in byte 14, put together as
    // S2 * 32 + extent in list().
    if (byteAt(e, 12) > 31) return "an extent number of " + std::to_string(byteAt(e, 12));
    if (byteAt(e, 14) > 63) return "an S2 of " + std::to_string(byteAt(e, 14));
    // A record is 128 bytes, so a full count of 0x80 is one logical extent of 16384 bytes.
    if (byteAt(e, 15) > 0x80) return "a record count of " + std::to_string(byteAt(e, 15));
    for (const long b : blocksOf(l, e)) {
        if (b < l.directoryBlocks() || b >= l.blocks()) return "block " + std::to_string(b) + ", not the files'";
    }
    return "";
}

// Splits the 11 name bytes into their 7-bit characters and the attributes in their top bits. Both
// outputs are overwritten, not added to. The top bits of bytes 5 to 8 are dropped without a word,
// so they never make two names differ.
std::string nameOf(const std::string& e, std::string& attributes, std::uint8_t& bits) {
    std::string base, ext;
    for (std::size_t i = 1; i < 9; ++i) base += static_cast<char>(byteAt(e, i) & 0x7F);
    for (std::size_t i = 9; i < 12; ++i) ext += static_cast<char>(byteAt(e, i) & 0x7F);
    std::string words;
    bits = 0;
    for (std::size_t i = 1; i < 5; ++i) {
        if ((byteAt(e, i) & 0x80) != 0) addWord(words, "f" + std::to_string(i));
    }
    // The comma keeps the word and its bit in one statement, so both depend on the condition.
    if ((byteAt(e, 9) & 0x80) != 0) addWord(words, "read-only"), bits |= 0x01;
    if ((byteAt(e, 10) & 0x80) != 0) addWord(words, "system"), bits |= 0x02;
    if ((byteAt(e, 11) & 0x80) != 0) addWord(words, "archive"), bits |= 0x04;
    attributes = words;
    return dottedName(withoutPadding(base), withoutPadding(ext));
}

class Cpm : public FileSystemFormat {
public:
    explicit Cpm(int only = -1) : only_(only) {}

    const char* name() const override { return "CP/M"; }

    Claim probe(DiskSectors& disk, int mediaType, bool forced) const override {
        Claim best = strongestClaim(kLayoutCount, [&](int i) {
            // A form made for one layout answers for the others with an empty claim, which keeps
            // the index i in step with kLayouts.
            return only_ >= 0 && i != only_ ? Claim() : probeLayout(disk, kLayouts[i], mediaType);
        });
        // Being forced counts only when no layout was recognized, so a disk that passes the probe
        // keeps its real evidence and strength.
        if (best.strength == 0 && forced) {
            const int layout = only_ >= 0 ? only_ : layoutForMedia(kLayouts, mediaType, 0);
            best = toldClaim(kLayouts[layout].variant, geometryOf(kLayouts[layout]), layout,
                             "taken as told; not every entry is one CP/M writes");
        }
        return best;
    }

    void list(DiskSectors& disk, const Claim& claim, FileSystemListing& out) const override {
        const Layout& l = kLayouts[claim.layout.at(0)];
        const Geometry& g = claim.geometry;
        std::string dir;
        readRun(disk, g, l.firstDataSector(), static_cast<long>(l.directoryBlocks()) * l.sectorsPerBlock(), dir);
        // The extents of each file, by user and name, in the order first met.
        struct Extent {
            int number;
            std::string entry;
        };
        std::map<std::pair<int, std::string>, std::vector<Extent>> extents;
        std::vector<std::pair<int, std::string>> order;
        std::map<std::pair<int, std::string>, bool> deleted;
        std::vector<std::pair<int, std::string>> deletedOrder;
        for (std::size_t at = 0; at + kEntryBytes <= dir.size(); at += kEntryBytes) {
            const std::string e = dir.substr(at, kEntryBytes);
            std::string words;
            std::uint8_t bits = 0;
            const std::string fileName = nameOf(e, words, bits);
            // Free entries are set aside before entryFault() is asked, since it passes them as
            // faultless and they would be listed as files of user 229.
            if (byteAt(e, 0) == kFree) {
                // A deleted file's entries keep its name, where they were not written over.
                if (e.find_first_not_of(static_cast<char>(kFree)) != std::string::npos) {
                    // The free mark has overwritten the user number, so deleted entries are told
                    // apart by name alone, under a user of -1. Several extents of one deleted file
                    // thus give one listing.
                    const auto key = std::make_pair(-1, fileName);
                    if (!deleted[key]) deletedOrder.push_back(key);
                    deleted[key] = true;
                }
                continue;
            }
            if (const std::string fault = entryFault(l, e); !fault.empty()) {
                if (byteAt(e, 0) > 15) continue;  // a label or time stamps: no file's
                out.anomalies.push_back({FsAnomalyKind::EntryOutside,
                                         std::to_string(byteAt(e, 0)) + ":" + fileName + ": its entry holds " + fault});
            }
            const auto key = std::make_pair(static_cast<int>(byteAt(e, 0)), fileName);
            if (extents.count(key) == 0) order.push_back(key);
            // An entry reported as faulty is still kept here, so its file is listed with whatever
            // blocks can be used.
            extents[key].push_back({byteAt(e, 14) * 32 + byteAt(e, 12), e});
        }
        // Holds, for each block, the index in out.files of the first file to use it, or -1.
        std::vector<int> owner(static_cast<std::size_t>(l.blocks()), -1);
        for (const auto& key : order) {
            if (entriesFull(out)) break;
            std::vector<Extent>& parts = extents[key];
            // Directory order need not be extent order. The size below is taken from the last part
            // and the data from the parts in turn, so both depend on this sort.
            std::stable_sort(parts.begin(), parts.end(),
                             [](const Extent& a, const Extent& b) { return a.number < b.number; });
            DiskFile f;
            std::string words;
            std::uint8_t bits = 0;
            f.rawName = nameOf(parts.front().entry, words, bits);
            // The user number is part of a file's name: two users may each hold one of a name.
            f.name = std::to_string(key.first) + ":" + jisX0201Text(f.rawName);
            f.path = f.name;
            f.type = "file";
            f.attributes = words;
            f.attributeByte = bits;
            const Extent& last = parts.back();
            // The highest extent number counts the full 16K extents before it. A file of 20000
            // bytes ending in extent 1 with a count of 29 has 128 + 29 = 157 records, or 20096
            // bytes; an S1 of 32 then brings it to 156 * 128 + 32 = 20000.
            const std::uint64_t records = static_cast<std::uint64_t>(last.number) * 128 + byteAt(last.entry, 15);
            f.size = records * 128;
            // CP/M 3 (and cpmtools) keep the bytes of the last record in S1.
            const std::uint8_t lastBytes = byteAt(last.entry, 13);
            if (records > 0 && lastBytes > 0 && lastBytes < 128) f.size = (records - 1) * 128 + lastBytes;
            // The place this file will take in out.files, valid because nothing else is pushed
            // there before the file itself is.
            const int index = static_cast<int>(out.files.size());
            std::vector<long> blocks;
            int expected = 0;
            for (const Extent& part : parts) {
                // Where an entry holds two logical extents (a mask of 1), its number may be either
                // of them: 0 or 1 both round down to 0, and 2 is expected next. A following 3
                // rounds to 2 and fits; a 5 rounds to 4 and shows a gap. A repeated extent fails
                // the test as well.
                if ((part.number & ~l.extentMask()) != expected) f.cutShort = true;  // an extent is missing
                expected = (part.number & ~l.extentMask()) + l.extentMask() + 1;
                for (const long b : blocksOf(l, part.entry)) blocks.push_back(b);
            }
            f.firstCluster = blocks.empty() ? -1 : blocks.front();
            std::uint64_t held = 0;
            bool shared = false;
            for (const long b : blocks) {
                // Blocks past the recorded size are neither read nor checked nor marked as held;
                // for an empty file that means all of them.
                if (held >= f.size) break;
                // Has to come before owner is indexed, because entries with such blocks were let
                // through above.
                if (b < l.directoryBlocks() || b >= l.blocks()) {
                    out.anomalies.push_back(
                        {FsAnomalyKind::ChainLeavesDisk,
                         f.path + ": names block " + std::to_string(b) + ", not one of the files'"});
                    f.cutShort = true;
                    break;
                }
                int& holder = owner[static_cast<std::size_t>(b)];
                // Reports the first shared block of a file and no further ones, but goes on
                // collecting its data. The earlier file stays the holder.
                if (holder >= 0 && holder != index && !shared) {
                    out.anomalies.push_back({FsAnomalyKind::ClusterShared,
                                             f.path + " and " + out.files[static_cast<std::size_t>(holder)].path +
                                                 " both hold block " + std::to_string(b)});
                    shared = true;
                }
                if (holder < 0) holder = index;
                held += addSectors(disk, g, l.firstDataSector() + b * l.sectorsPerBlock(), l.sectorsPerBlock(),
                                   f.size - held, f);
            }
            // Also reached after a block outside the files' range, so such a file gets both
            // anomalies.
            if (held < f.size) {
                out.anomalies.push_back(
                    {FsAnomalyKind::SizeBeyondChain,
                     f.path + ": " + std::to_string(f.size) + " bytes, but its blocks hold " + std::to_string(held)});
                f.cutShort = true;
            }
            tallySectors(f);
            out.files.push_back(std::move(f));
        }
        // Deleted files come last and carry a name only: no size, no sectors, and no claim on
        // blocks that live files may have taken over.
        for (const auto& key : deletedOrder) {
            if (entriesFull(out)) break;
            DiskFile f;
            f.deleted = true;
            f.rawName = key.second;
            f.name = jisX0201Text(key.second);
            f.path = f.name;
            f.type = "file";
            out.files.push_back(std::move(f));
        }
    }

private:
    // Any doubt returns the claim still empty: a directory that cannot be read whole, one faulty
    // entry, or one block named twice, even within a single entry.
    static Claim probeLayout(DiskSectors& disk, const Layout& l, int mediaType) {
        Claim claim;
        const Geometry g = geometryOf(l);
        std::string dir;
        if (!readWholeRun(disk, g, l.firstDataSector(), static_cast<long>(l.directoryBlocks()) * l.sectorsPerBlock(),
                          dir)) {
            return claim;
        }
        std::vector<bool> used(static_cast<std::size_t>(l.blocks()), false);
        int files = 0;
        for (std::size_t at = 0; at + kEntryBytes <= dir.size(); at += kEntryBytes) {
            const std::string e = dir.substr(at, kEntryBytes);
            if (byteAt(e, 0) == kFree) continue;
            if (!entryFault(l, e).empty()) return claim;
            for (const long b : blocksOf(l, e)) {
                // The index is in range because entryFault() has just refused blocks outside the
                // disk; the two checks cannot change places.
                if (used[static_cast<std::size_t>(b)]) return claim;  // two extents on one block
                used[static_cast<std::size_t>(b)] = true;
            }
            ++files;
        }
        // An empty directory is what a freshly formatted disk of many systems holds.
        if (files == 0) return claim;
        claim.variant = l.variant;
        claim.geometry = g;
        claim.strength = 2;
        claim.evidence.push_back("each of the " + std::to_string(files) + " entries of the directory (" +
                                 std::to_string(l.maxDir) + " entries after " + std::to_string(l.reservedSides / 2) +
                                 " reserved cylinders) has a user of 0 to 15, a name of 7-bit characters, a record "
                                 "count of at most 128, and blocks of the disk's " +
                                 std::to_string(l.blocks()) + " that no other entry holds");
        // A matching media type raises the strength from 2 to 3 but is not required, so a
        // mislabelled image can still be recognized.
        if (mediaType == l.mediaType) ++claim.strength;
        return claim;
    }

    // Index in kLayouts of the one layout to try, or -1 for all of them.
    int only_;
};

}  // namespace

const FileSystemFormat& cpmFormat() {
    static const Cpm format;
    return format;
}

const FileSystemFormat* cpmFormatFor(const std::string& key) {
    // Each form's number is the index of its row in kLayouts, so a new row needs a form of its own
    // here. The forms are static because callers are handed pointers to them; an unknown key gives
    // nullptr.
    static const Cpm forms[kLayoutCount] = {Cpm(0), Cpm(1), Cpm(2)};
    for (int i = 0; i < kLayoutCount; ++i) {
        if (key == kLayouts[i].key) return &forms[i];
    }
    return nullptr;
}
