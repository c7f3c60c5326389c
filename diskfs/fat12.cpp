// FAT12 as MS-DOS, MSX-DOS and the PC/AT wrote it: a boot sector (with a BPB
// on all but the earliest disks), the allocation tables, the root directory,
// then clusters from number 2 on.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "d88/d88_image.h"
#include "d88/le.h"
#include "diskfs/fs_building.h"
#include "diskfs/fs_limits.h"
#include "diskfs/name_text.h"
#include "diskfs/systems.h"

namespace {

// What a disk of each common kind holds, for disks whose boot sector has no
// BPB (or one that disagrees with the disk).
struct Template {
    const char* variant;
    int cylinders, heads, sectorsPerTrack, sectorBytes;
    int sectorsPerCluster;
    int fats, fatSectors;
    int rootEntries;
    int media;
};

// Order matters: when FAT12 is forced, the first row is the last resort, and the first row of a
// matching geometry stands in when no media byte fits. Two rows can share a geometry: 512 bytes, 8
// sectors and 2 heads is 640 KB with 0xFB but 320 KB with 0xFF.
constexpr Template kTemplates[] = {
    {"PC-98 2HD", 77, 2, 8, 1024, 1, 2, 2, 192, 0xFE},     {"2DD 640 KB", 80, 2, 8, 512, 2, 2, 2, 112, 0xFB},
    {"2DD 720 KB", 80, 2, 9, 512, 2, 2, 3, 112, 0xF9},     {"MSX 1DD 360 KB", 80, 1, 9, 512, 2, 2, 2, 112, 0xF8},
    {"MSX 1DD 320 KB", 80, 1, 8, 512, 2, 2, 1, 112, 0xFA}, {"2HD 1.44 MB", 80, 2, 18, 512, 1, 2, 9, 224, 0xF0},
    {"2D 320 KB", 40, 2, 8, 512, 2, 2, 1, 112, 0xFF},      {"2D 360 KB", 40, 2, 9, 512, 2, 2, 2, 112, 0xFD},
};

constexpr int kEntryBytes = 32;
// With 4,084 clusters the last is number 4,085 (0xFF5), which stays below the bad mark 0xFF7 and
// the end marks from 0xFF8 on.
constexpr long kMaxFat12Clusters = 4084;

// How the tables lie, from the BPB or a template.
struct Volume {
    int sectorBytes = 0;
    int sectorsPerCluster = 0;
    int reserved = 1;
    int fats = 0;
    int fatSectors = 0;
    int rootEntries = 0;
    long totalSectors = 0;
    int media = 0;
    // For the PC-98 2HD row the root starts at 1 + 2 * 2 = 5 and takes 192 * 32 / 1,024 = 6
    // sectors, so data starts at 11. Of 1,232 sectors 1,221 are left, which gives clusters 2 to
    // 1,222.
    long rootStart() const { return reserved + static_cast<long>(fats) * fatSectors; }
    // Rounded up, so a root directory that ends inside a sector still keeps that whole sector out
    // of the data area.
    long rootSectors() const { return (static_cast<long>(rootEntries) * kEntryBytes + sectorBytes - 1) / sectorBytes; }
    long dataStart() const { return rootStart() + rootSectors(); }
    // The division drops sectors at the end that don't fill a cluster.
    long clusters() const { return (totalSectors - dataStart()) / sectorsPerCluster; }
    long lastCluster() const { return clusters() + 1; }
    long firstSectorOf(long cluster) const { return dataStart() + (cluster - 2) * sectorsPerCluster; }
};

// What the tracks of the disk are, as the dump holds them: the size and
// count of track 0's sectors, and how many sides and cylinders there are.
struct Physical {
    bool known = false;
    int sizeCode = 0;
    int sectorsPerTrack = 0;
    int heads = 2;
    // True where the track slots hold one side only, so that slot 1 is cylinder 1 and not side 1
    // of cylinder 0.
    bool packed = false;
    int cylinders = 0;
};

Physical physicalOf(D88Image& reader) {
    Physical p;
    // The first records of a track say its form; a track of more than 256
    // records is no FAT disk's.
    std::vector<std::uint8_t> ids(4 * 256);
    const auto listed = [&](int track) {
        return track < kTrackCount ? reader.listSectorIds(track, ids.data(), static_cast<int>(ids.size())) : 0;
    };
    const int first = listed(0);
    int found = -1;
    // The loop doesn't stop at the first match: of several records with R = 1, the last one sets
    // the size code.
    for (int i = 0; i + 4 <= first; i += 4) {
        if (ids[static_cast<std::size_t>(i + 2)] == 1) found = i;
    }
    if (found < 0) return p;
    p.sizeCode = ids[static_cast<std::size_t>(found + 3)];
    // 128 to 1,024 bytes a sector: a larger size code is no FAT disk's (and
    // no size a sector can have past N = 7).
    if (p.sizeCode > 3) return p;
    for (int i = 0; i + 4 <= first; i += 4) {
        const auto at = static_cast<std::size_t>(i);
        // The highest R counts, not the number of records, so a sector absent from the middle of
        // the track doesn't lower the result. Records of another size, or with R above 64, are
        // left out so that they can't inflate it.
        if (ids[at + 3] == p.sizeCode && ids[at + 2] > p.sectorsPerTrack && ids[at + 2] <= 64)
            p.sectorsPerTrack = ids[at + 2];
    }
    // This call overwrites ids, so whatever is needed from track 0 must have been taken by now.
    const int second = listed(1);
    if (second >= 4) {
        // Track 1 holds side 1 of cylinder 0, or (one side stored a slot) cylinder 1.
        p.heads = ids[0] == 1 && ids[1] == 0 ? 1 : 2;
        p.packed = p.heads == 1;
    } else {
        p.heads = 1;
    }
    int lastTrack = 0;
    for (int t = 0; t < kTrackCount; ++t) {
        if (reader.trackPlace(t) == D88Image::TrackPlace::Inside) lastTrack = t;
    }
    // A last track of 159 gives 159 / 2 + 1 = 80 cylinders with two slots a cylinder; packed, a
    // last track of 79 gives the same 80.
    p.cylinders = p.packed ? lastTrack + 1 : lastTrack / 2 + 1;
    p.known = true;
    return p;
}

Geometry geometryOf(const Physical& p, long totalSectors) {
    Geometry g;
    g.heads = p.heads;
    g.sectorsPerTrack = p.sectorsPerTrack;
    g.sizeCode = p.sizeCode;
    g.packedSides = p.packed;
    const long perCylinder = static_cast<long>(p.heads) * p.sectorsPerTrack;
    // Rounded up, so that a total ending inside a cylinder still has its last sectors within the
    // geometry: 1,232 sectors at 16 a cylinder make 77, and 1,233 would make 78.
    g.cylinders = static_cast<int>((totalSectors + perCylinder - 1) / perCylinder);
    return g;
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Two 12-bit entries share three bytes, so entry n starts at byte n * 1.5, rounded down. Entry 3
// starts at byte 4: from bytes 0x34 0x12 the word is 0x1234, and an odd entry takes the upper
// bits, 0x123. An even entry with the same bytes would be 0x234.
unsigned fatEntry(const std::string& fat, long n) {
    const auto at = static_cast<std::size_t>(n + n / 2);
    // An entry past the end of the table reads as an end mark, so a chain that gets there stops.
    if (at + 1 >= fat.size()) return 0xFFF;
    const unsigned v =
        static_cast<unsigned char>(fat[at]) | static_cast<unsigned>(static_cast<unsigned char>(fat[at + 1])) << 8;
    return (n & 1) != 0 ? v >> 4 : v & 0xFFF;
}

Link linkOf(const Volume& v, const std::string& fat, long cluster) {
    const unsigned e = fatEntry(fat, cluster);
    Link link;
    if (e == 0) {
        link.kind = Link::Free;
    } else if (e == 0xFF7) {
        link.kind = Link::Bad;
    } else if (e >= 0xFF8) {
        // What is left after the marks is a cluster number or nonsense. With 1,222 as the last
        // cluster, 0x4C6 is a Next link, while 1 and 0x4C7 are Outside and keep their value in
        // next.
        link.kind = Link::End;
    } else if (e >= 2 && static_cast<long>(e) <= v.lastCluster()) {
        link.kind = Link::Next;
        link.next = static_cast<long>(e);
    } else {
        link.kind = Link::Outside;
        link.next = static_cast<long>(e);
    }
    return link;
}

struct Tables {
    std::string fat;  // the copy taken
    bool agree = true;
    bool anyRead = false;
    std::string disagreement;
};

Tables readTables(DiskSectors& disk, const Geometry& g, const Volume& v) {
    Tables t;
    // There must be at least one copy, since copies[0] is taken even when no copy is sound. The
    // templates and bpbAgrees both see to that.
    std::vector<std::string> copies(static_cast<std::size_t>(v.fats));
    std::vector<bool> sound(static_cast<std::size_t>(v.fats));
    int taken = -1;
    for (int i = 0; i < v.fats; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        SectorRef bad;
        sound[slot] =
            readRun(disk, g, v.reserved + static_cast<long>(i) * v.fatSectors, v.fatSectors, copies[slot], &bad);
        // The first copy read without fault is used for the whole listing; the copies are not
        // mixed.
        if (sound[slot] && taken < 0) taken = i;
        if (sound[slot] || bad.state != SectorState::Missing) t.anyRead = true;
    }
    if (taken < 0) taken = 0;
    t.fat = copies[static_cast<std::size_t>(taken)];
    for (int i = 0; i < v.fats; ++i) {
        // Only sound copies are compared, so a read error in one of them isn't reported as a
        // disagreement.
        if (i == taken || !sound[static_cast<std::size_t>(i)]) continue;
        // Comparing entries up to the last cluster, rather than raw bytes, leaves out the unused
        // tail of the table's last sector.
        for (long n = 0; n <= v.lastCluster(); ++n) {
            if (fatEntry(copies[static_cast<std::size_t>(i)], n) != fatEntry(t.fat, n)) {
                if (t.agree) {
                    t.disagreement = "FAT " + std::to_string(i + 1) + " differs from FAT " + std::to_string(taken + 1) +
                                     " at cluster " + std::to_string(n) + "; FAT " + std::to_string(taken + 1) +
                                     " is taken";
                }
                t.agree = false;
                break;
            }
        }
    }
    return t;
}

// The long name that the entries before a short one spell, checked against it.
class LongName {
public:
    // Parts are stored last first, and the flag 0x40 marks the one that opens the set. A name of
    // three parts comes as 0x43, 0x02, 0x01, which takes next_ from 3 down to 0.
    void part(const std::uint8_t* e) {
        const int sequence = e[0] & 0x1F;
        if ((e[0] & 0x40) != 0) {
            parts_.assign(static_cast<std::size_t>(sequence), std::string());
            checksum_ = e[13];
            next_ = sequence;
        }
        // A gap in the count or a different checksum drops the whole set; with parts_ empty, the
        // parts after it are refused too, until another one carries 0x40.
        if (sequence == 0 || sequence != next_ || e[13] != checksum_ || parts_.empty()) {
            parts_.clear();
            return;
        }
        // A part holds 13 UTF-16 units in three separate runs of 5, 6 and 2, hence 10, 12 and 4
        // bytes. Since sequence equals next_ here, the index is within parts_.
        std::string& units = parts_[static_cast<std::size_t>(sequence - 1)];
        units.assign(reinterpret_cast<const char*>(e + 1), 10);
        units.append(reinterpret_cast<const char*>(e + 14), 12);
        units.append(reinterpret_cast<const char*>(e + 28), 4);
        --next_;
    }
    // The name, where the parts are whole and belong to `shortName`.
    bool take(const std::uint8_t* shortName, std::string& name) {
        // next_ is also 0 before a set begins, so parts_ has to be tested as well.
        const bool whole = !parts_.empty() && next_ == 0;
        std::string units;
        for (const std::string& p : parts_) units += p;
        // Cleared whether or not the name is accepted, so that it can't be joined to a later
        // entry.
        parts_.clear();
        if (!whole) return false;
        std::uint8_t sum = 0;
        // The sum is rotated right by one bit before each byte is added. It covers the 11 bytes as
        // stored on the disk, so the caller must pass the raw entry, not a name already trimmed or
        // changed in case.
        for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortName[i]);
        if (sum != checksum_) return false;
        // A zero unit ends the name, but a name that fills its last part exactly has none, and
        // then the end of the parts is the limit.
        std::size_t end = 0;
        while (end + 1 < units.size() && (units[end] != 0 || units[end + 1] != 0)) end += 2;
        name = utf16LeText(units.substr(0, end));
        return !name.empty();
    }
    void clear() { parts_.clear(); }

private:
    std::vector<std::string> parts_;
    std::uint8_t checksum_ = 0;
    int next_ = 0;
};

// Keeps no state between calls: probe works out the volume and packs it in the claim, and list
// unpacks it and walks the folders.
class Fat12 : public FileSystemFormat {
public:
    const char* name() const override { return "FAT12"; }

    // Strength adds up as 3 for a BPB that agrees or 1 for a template, 2 for the opening of the
    // FAT and 1 for matching copies: up to 6 with a BPB, 4 without. Unless forced, a failed check
    // of the disk's form, the cluster count or the FAT's opening returns an empty claim.
    Claim probe(DiskSectors& disk, int mediaType, bool forced) const override {
        (void)mediaType;
        Claim claim;
        Physical p = physicalOf(disk.reader());
        if (!p.known && !forced) return claim;
        if (!p.known) {
            // Taken as told on a disk with no first sector: the layout of
            // the first kind, which finds what sectors there are.
            const Template& first = kTemplates[0];
            p.known = true;
            p.sizeCode = 3;
            p.sectorsPerTrack = first.sectorsPerTrack;
            p.heads = first.heads;
            p.cylinders = first.cylinders;
        }
        Volume v;
        std::string boot;
        // A first geometry, from the tracks alone, to reach the boot sector; it is built again
        // below once the volume's own sector count is known.
        Geometry g = geometryOf(p, static_cast<long>(p.cylinders) * p.heads * p.sectorsPerTrack);
        readRun(disk, g, 0, 1, boot);
        const auto* b = reinterpret_cast<const std::uint8_t*>(boot.data());
        // This fills v even when it returns false, which is why the template branch starts from a
        // new Volume.
        const bool bpb = bpbAgrees(b, p, v);
        if (bpb) {
            claim.evidence.push_back("the boot sector's BPB agrees with the disk: " + std::to_string(v.sectorBytes) +
                                     " bytes a sector, " + std::to_string(p.sectorsPerTrack) + " a track, " +
                                     std::to_string(p.heads) + (p.heads == 1 ? " side" : " sides"));
            claim.strength += 3;
            claim.variant = variantOf(p, v.media);
        } else {
            // The template of the geometry, told apart by the media byte
            // that opens the FAT.
            std::string fatStart;
            // In the templates the FAT starts at sector 1, as reserved keeps its default of 1.
            readRun(disk, g, 1, 1, fatStart);
            const int media = static_cast<unsigned char>(fatStart[0]);
            const Template* t = templateOf(p, media, forced);
            if (t == nullptr && forced) t = &kTemplates[0];
            if (t == nullptr) return claim;
            v = Volume();  // nothing of the BPB that was refused
            v.sectorBytes = t->sectorBytes;
            v.sectorsPerCluster = t->sectorsPerCluster;
            v.fats = t->fats;
            v.fatSectors = t->fatSectors;
            v.rootEntries = t->rootEntries;
            v.media = t->media;
            v.totalSectors = static_cast<long>(t->cylinders) * t->heads * t->sectorsPerTrack;
            claim.variant = t->variant;
            claim.strength += 1;
            claim.evidence.push_back(std::string("no BPB that agrees with the disk: the layout of ") + t->variant +
                                     ", which the geometry and the media byte " +
                                     hexByte(static_cast<unsigned>(media)) + " name");
        }
        g = geometryOf(p, v.totalSectors);
        // A volume with more clusters needs wider FAT entries, so it can't be FAT12. A forced
        // probe goes on regardless.
        if (v.clusters() < 1 || v.clusters() > kMaxFat12Clusters) {
            if (!forced) return Claim();
        }
        const Tables tables = readTables(disk, g, v);
        const unsigned e0 = fatEntry(tables.fat, 0), e1 = fatEntry(tables.fat, 1);
        // Entry 0 is the media byte under a top digit of 0xF, and entry 1 is an end mark. With
        // media 0xFE the table opens with bytes FE FF FF, which decode to 0xFFE and 0xFFF.
        if ((e0 & 0xFF) == static_cast<unsigned>(v.media) && (e0 & 0xF00) == 0xF00 && e1 >= 0xFF8) {
            claim.strength += 2;
            claim.evidence.push_back("the FAT opens with the media byte " + hexByte(static_cast<unsigned>(v.media)) +
                                     " and an end mark");
        } else if (!forced) {
            // Even a BPB that agrees isn't enough alone: without this opening the strength
            // gathered so far is thrown away.
            return Claim();
        }
        if (tables.agree && v.fats > 1) {
            ++claim.strength;
            claim.evidence.push_back("its " + std::to_string(v.fats) + " copies agree");
        }
        claim.geometry = g;
        // list reads these values back by position, so a change of order or number must be made in
        // both places.
        claim.layout = {v.sectorBytes, v.sectorsPerCluster, v.reserved,     v.fats,
                        v.fatSectors,  v.rootEntries,       v.totalSectors, v.media};
        if (forced && claim.strength == 0) claim.evidence.push_back("taken as told; none of its checks held");
        if (forced) claim.strength = std::max(claim.strength, 1);
        return claim;
    }

    void list(DiskSectors& disk, const Claim& claim, FileSystemListing& out) const override {
        Volume v;
        // The reads by at() throw if the claim carries fewer than eight values, so the claim has
        // to come from probe.
        const std::vector<long>& n = claim.layout;
        v.sectorBytes = static_cast<int>(n.at(0));
        v.sectorsPerCluster = static_cast<int>(n.at(1));
        v.reserved = static_cast<int>(n.at(2));
        v.fats = static_cast<int>(n.at(3));
        v.fatSectors = static_cast<int>(n.at(4));
        v.rootEntries = static_cast<int>(n.at(5));
        v.totalSectors = n.at(6);
        v.media = static_cast<int>(n.at(7));
        const Geometry& g = claim.geometry;
        const Tables tables = readTables(disk, g, v);
        if (!tables.agree) out.anomalies.push_back({FsAnomalyKind::FatCopiesDiffer, tables.disagreement});
        Listing listing{disk, g, v, tables.fat, ClusterOwners(2, v.lastCluster() + 1), out};
        std::string root;
        // The root directory is a fixed run of sectors before cluster 2, so it is read directly
        // and not through a chain. Its entries get -1 as their parent.
        readRun(disk, g, v.rootStart(), v.rootSectors(), root);
        listing.entries(root, -1, "", 0);
        // This has to follow the walk, which is what records the owners of clusters. Free and bad
        // clusters don't count as lost; one whose link points outside the volume does.
        const long lost = listing.owners.lost([&](long c) {
            const Link link = linkOf(v, tables.fat, c);
            return link.kind != Link::Free && link.kind != Link::Bad;
        });
        reportLost(lost, out);
    }

private:
    // Built by brace initialisation in list, so the order of the fields must match the order of
    // the values there. The references are to objects that outlive the walk.
    struct Listing {
        DiskSectors& disk;
        const Geometry& g;
        const Volume& v;
        const std::string& fat;
        ClusterOwners owners;
        FileSystemListing& out;

        Chain follow(DiskFile& f, int index) {
            return owners.follow(f.firstCluster, index, v.clusters(), [this](long c) { return linkOf(v, fat, c); });
        }

        // The entries in `bytes`, a folder's, up to the end mark.
        void entries(const std::string& bytes, int parent, const std::string& prefix, int depth) {
            // One for each folder read, so parts left over in one folder can't name an entry of
            // another.
            LongName longName;
            for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
                const auto* e = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
                // A zero first byte means that neither this slot nor those after it have been
                // used, so whatever bytes follow are not entries.
                if (e[0] == 0x00) return;
                const std::uint8_t attribute = e[11];
                // This test must come before the one for volume labels, since 0x0F includes the
                // label bit 0x08. A deleted part has lost its sequence number to 0xE5 and is
                // passed over.
                if (attribute == 0x0F) {
                    if (e[0] != 0xE5) longName.part(e);
                    continue;
                }
                // Labels aren't files, and the entries "." and ".." lead back to folders already
                // being walked. Pending long-name parts are dropped, so they don't pass to the
                // next entry.
                if ((attribute & 0x08) != 0 || (e[0] == '.' && (e[1] == ' ' || e[1] == '.'))) {
                    longName.clear();
                    continue;
                }
                if (entriesFull(out)) return;
                entry(e, longName, parent, prefix, depth);
            }
        }

        void entry(const std::uint8_t* e, LongName& longName, int parent, const std::string& prefix, int depth) {
            DiskFile f;
            f.deleted = e[0] == 0xE5;
            std::string base(reinterpret_cast<const char*>(e), 8), ext(reinterpret_cast<const char*>(e + 8), 3);
            // 0xE5 in the first byte marks a deleted entry, so a name that really begins with that
            // byte is stored with 0x05. The deleted flag was taken from the raw byte above, before
            // this change.
            if (base[0] == '\x05') base[0] = '\xE5';
            base = withoutPadding(base);
            ext = withoutPadding(ext);
            f.rawName = dottedName(base, ext);
            // Windows NT's case bits: a short name shown in small letters
            // (of a name in ASCII alone: a letter may be the second byte
            // of a Shift_JIS character).
            const auto lower = [](std::string text) {
                for (const char ch : text) {
                    if (static_cast<unsigned char>(ch) >= 0x80) return text;
                }
                for (char& ch : text) {
                    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
                }
                return text;
            };
            // The two bits act separately: README and TXT with only 0x08 set show as readme.TXT.
            // rawName was set earlier and keeps the stored capitals.
            if ((e[12] & 0x08) != 0) base = lower(base);
            if ((e[12] & 0x10) != 0) ext = lower(ext);
            const std::string shown = dottedName(base, ext);
            std::string wide;
            // take gets the entry as stored, since its checksum covers those bytes. For a deleted
            // entry it isn't called, so the other branch has to clear the parts itself.
            if (!f.deleted && longName.take(e, wide)) {
                f.name = wide;
            } else {
                longName.clear();
                // A deleted entry's first byte is gone: it stands as "?".
                f.name = f.deleted ? "?" + cp932Text(shown.substr(1)) : cp932Text(shown);
            }
            f.parent = parent;
            f.path = prefix + f.name;
            f.attributeByte = e[11];
            f.folder = (e[11] & 0x10) != 0;
            f.type = f.folder ? "folder" : "file";
            if ((e[11] & 0x01) != 0) addWord(f.attributes, "read-only");
            if ((e[11] & 0x02) != 0) addWord(f.attributes, "hidden");
            if ((e[11] & 0x04) != 0) addWord(f.attributes, "system");
            if ((e[11] & 0x20) != 0) addWord(f.attributes, "archive");
            f.firstCluster = readLe16(e + 26);
            // A folder's extent comes from its chain, so its size field is ignored.
            f.size = f.folder ? 0 : readLe32(e + 28);
            const int index = static_cast<int>(out.files.size());
            out.files.push_back(f);
            // A deleted entry is listed, but its chain isn't followed: its clusters were given
            // back and may belong to another file by now.
            if (f.deleted) return;
            DiskFile& file = out.files.back();
            // An empty file properly has first cluster 0; it is an anomaly only with a size above
            // zero or for a folder.
            if (file.firstCluster == 0) {
                if (file.size > 0 || file.folder) {
                    out.anomalies.push_back({FsAnomalyKind::EntryOutside, file.path + ": it names no first cluster"});
                    file.cutShort = file.size > 0;
                }
                return;
            }
            // Checked before the chain is followed, so that follow starts from a cluster the
            // owners table covers.
            if (!owners.holds(file.firstCluster)) {
                out.anomalies.push_back({FsAnomalyKind::EntryOutside, file.path + ": its first cluster, " +
                                                                          std::to_string(file.firstCluster) +
                                                                          ", is not one of the disk's clusters 2-" +
                                                                          std::to_string(v.lastCluster())});
                file.cutShort = true;
                return;
            }
            const Chain chain = follow(file, index);
            reportChain(chain, out.files[static_cast<std::size_t>(index)], out, out.anomalies);
            const auto clusterBytes =
                static_cast<std::uint64_t>(v.sectorsPerCluster) * static_cast<std::uint64_t>(v.sectorBytes);
            DiskFile& again = out.files[static_cast<std::size_t>(index)];
            // A folder wants its whole chain, a file only its size. For 2,500 bytes in 1,024-byte
            // clusters, once two clusters have added 1,024 each, the third is asked for 452;
            // clusters beyond that are not added.
            const std::uint64_t want = again.folder ? chain.clusters.size() * clusterBytes : again.size;
            std::uint64_t held = 0;
            for (const long c : chain.clusters) {
                if (held >= want) break;
                held += addSectors(disk, g, v.firstSectorOf(c), v.sectorsPerCluster, want - held, again);
            }
            if (held < want) {
                out.anomalies.push_back(
                    {FsAnomalyKind::SizeBeyondChain, again.path + ": " + std::to_string(again.size) +
                                                         " bytes, but its chain holds " +
                                                         std::to_string(chain.clusters.size() * clusterBytes)});
                again.cutShort = true;
            }
            tallySectors(again);
            // A folder whose chain loops or is shared with another entry isn't entered, since its
            // contents could be listed twice or lead back into itself.
            if (!again.folder || chain.sharedWith >= 0 || chain.loops) return;
            if (folderTooDeep(depth + 1, again.path, out)) return;
            std::string contents;
            for (const long c : chain.clusters) readRun(disk, g, v.firstSectorOf(c), v.sectorsPerCluster, contents);
            // A separate string, because again refers into out.files, which may move in memory as
            // the nested call adds entries.
            const std::string folderPath = again.path + "/";
            entries(contents, index, folderPath, depth + 1);
        }
    };

    static bool bpbAgrees(const std::uint8_t* b, const Physical& p, Volume& v) {
        v.sectorBytes = readLe16(b + 0x0B);
        v.sectorsPerCluster = b[0x0D];
        v.reserved = readLe16(b + 0x0E);
        v.fats = b[0x10];
        v.rootEntries = readLe16(b + 0x11);
        v.totalSectors = readLe16(b + 0x13);
        // A zero 16-bit count means that the 32-bit one at 0x20 holds the total. The mask keeps it
        // from turning negative where long has 32 bits.
        if (v.totalSectors == 0) v.totalSectors = static_cast<long>(readLe32(b + 0x20) & 0x7FFFFFFF);
        v.media = b[0x15];
        v.fatSectors = readLe16(b + 0x16);
        const int spt = readLe16(b + 0x18), heads = readLe16(b + 0x1A);
        // The order matters: the sector size is checked first, so dataStart(), which divides by
        // it, never meets a zero. The power-of-two test likewise keeps zero out of the later
        // division by sectorsPerCluster.
        return v.sectorBytes == (128 << p.sizeCode) && spt == p.sectorsPerTrack && heads == p.heads &&
               powerOfTwo(v.sectorsPerCluster) && v.fats >= 1 && v.fats <= 2 && v.reserved >= 1 && v.fatSectors >= 1 &&
               v.rootEntries >= 1 && v.media >= 0xF0 && v.totalSectors <= kMaxFsSectors &&
               v.totalSectors > v.dataStart() && v.reserved < 64 && v.fatSectors < 64 && v.rootEntries <= 1024;
    }

    // A row with the same geometry and media byte wins at once. Without one, the first row of that
    // geometry is returned only when forced; otherwise the result is null.
    static const Template* templateOf(const Physical& p, int media, bool forced) {
        const Template* any = nullptr;
        for (const Template& t : kTemplates) {
            if (t.sectorBytes != (128 << p.sizeCode) || t.sectorsPerTrack != p.sectorsPerTrack || t.heads != p.heads)
                continue;
            if (t.media == media) return &t;
            if (any == nullptr) any = &t;
        }
        return forced ? any : nullptr;
    }

    // Cylinders aren't compared, so the name rests on sector size, sectors, heads and media byte.
    // With no such row the form itself is the name: 2 heads, 15 sectors and size code 2 give "2 x
    // 15 x 512".
    static std::string variantOf(const Physical& p, int media) {
        for (const Template& t : kTemplates) {
            if (t.sectorBytes == (128 << p.sizeCode) && t.sectorsPerTrack == p.sectorsPerTrack && t.heads == p.heads &&
                t.media == media) {
                return t.variant;
            }
        }
        return std::to_string(p.heads) + " x " + std::to_string(p.sectorsPerTrack) + " x " +
               std::to_string(128 << p.sizeCode);
    }
};

}  // namespace

const FileSystemFormat& fat12Format() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const Fat12 format;
    return format;
}
