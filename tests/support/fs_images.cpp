/*
 * Builds disks of three BASIC file systems as flat images of 256-byte sectors and wraps such
 * images as D88 tracks. Each constructor sets the geometry and writes an empty file system into
 * `raw`; add() then takes free clusters, chains them in the FAT, copies the data and writes a
 * directory entry. disk() hands `raw` to sectorsAsDisk and returns a separate Disk, so files must
 * be added before it is called. The fat and entry accessors give references into `raw`, through
 * which a test can also alter single bytes.
 */
#include "tests/support/fs_images.h"

#include <algorithm>
#include <stdexcept>

namespace testimage {

Disk sectorsAsDisk(const Bytes& raw, int cylinders, int heads, int spt, int sectorBytes, std::uint8_t media,
                   int oddTrack, int oddBytes) {
    Disk disk;
    disk.mediaType = media;
    // The smallest N whose 128 << N holds a sector: 256 bytes give 1, 1024 give 3.
    int n = 0;
    while ((128 << n) < sectorBytes) ++n;
    for (int c = 0; c < cylinders; ++c) {
        for (int h = 0; h < heads; ++h) {
            Track track;
            // Track numbers keep two places per cylinder even for one head, so cylinder 5 of a
            // one-sided disk is track 10 and the odd numbers stay unused.
            track.index = 2 * c + h;
            const bool odd = track.index == oddTrack;
            for (int r = 1; r <= spt; ++r) {
                // The raw image has no gaps for a missing head and counts sectors from 0. The odd
                // track's sectors also occupy `sectorBytes` each in it, so only the first
                // `oddBytes` of each slot are kept and later tracks do not shift.
                const std::size_t at =
                    (static_cast<std::size_t>((c * heads + h) * spt) + static_cast<std::size_t>(r - 1)) *
                    static_cast<std::size_t>(sectorBytes);
                Record record;
                record.c = static_cast<std::uint8_t>(c);
                record.h = static_cast<std::uint8_t>(h);
                record.r = static_cast<std::uint8_t>(r);
                record.n = static_cast<std::uint8_t>(odd ? 0 : n);
                record.sectorCount = static_cast<std::uint16_t>(spt);
                if (odd) record.density = 0x40;
                const std::size_t bytes =
                    odd ? static_cast<std::size_t>(oddBytes) : static_cast<std::size_t>(sectorBytes);
                record.data.assign(bytes, 0);
                // A raw image that ends early leaves the rest of the sectors zero.
                if (at < raw.size()) {
                    std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(at), std::min(bytes, raw.size() - at),
                                record.data.begin());
                }
                track.records.push_back(std::move(record));
            }
            disk.tracks.push_back(std::move(track));
        }
    }
    return disk;
}

// The geometry must cover the disk exactly: for 2D, 160 clusters of 8 sectors are the 1,280
// sectors of 40 * 2 * 16. The system track's own clusters are reserved: C 18 H 1 starts at sector
// 37 * 16 = 592, which is cluster 592 / 8 = 74, and the track fills 74 and 75. The three FAT
// copies take its last three sectors, from R `fatFirstR` on.
N88Disk::N88Disk(const std::string& kind) : variant(kind) {
    if (kind == "1D") {
        cylinders = 35, heads = 1, spt = 16, systemC = 18, systemH = 0, directorySectors = 12, fatFirstR = 14;
        sectorsPerCluster = 8, clusters = 70, reserved = {36, 37}, media = 0x40;
    } else if (kind == "2D") {
        cylinders = 40, heads = 2, spt = 16, systemC = 18, systemH = 1, directorySectors = 12, fatFirstR = 14;
        sectorsPerCluster = 8, clusters = 160, reserved = {74, 75}, media = 0x00;
    } else if (kind == "2DD") {
        cylinders = 80, heads = 2, spt = 16, systemC = 40, systemH = 0, directorySectors = 12, fatFirstR = 14;
        sectorsPerCluster = 16, clusters = 160, reserved = {80}, media = 0x10;
    } else if (kind == "2HD") {
        cylinders = 77, heads = 2, spt = 26, systemC = 35, systemH = 0, directorySectors = 22, fatFirstR = 24;
        sectorsPerCluster = 26, clusters = 154, reserved = {0, 1, 70}, media = 0x20;
    } else {
        throw std::invalid_argument("no N88-BASIC disk of kind " + kind);
    }
    raw.assign(static_cast<std::size_t>(cylinders * heads * spt) * 256, 0xFF);
    // The directory never used; every cluster free but the system's.
    for (int cluster = 0; cluster < clusters; ++cluster) setFat(cluster, 0xFF);
    // Comes after the loop that frees everything. add() takes only clusters whose byte is 0xFF, so
    // 0xFE keeps files off these.
    for (const int cluster : reserved) setFat(cluster, 0xFE);
}

// One byte per cluster, with each copy in a sector of its own. Writing through this reference
// changes a single copy; setFat keeps all three alike.
std::uint8_t& N88Disk::fat(int copy, int cluster) {
    return raw[static_cast<std::size_t>(systemSector(fatFirstR + copy)) * 256 + static_cast<std::size_t>(cluster)];
}

void N88Disk::setFat(int cluster, std::uint8_t value) {
    for (int copy = 0; copy < 3; ++copy) fat(copy, cluster) = value;
}

std::uint8_t& N88Disk::entry(int index, int offset) {
    return raw[static_cast<std::size_t>(systemSector(1)) * 256 + static_cast<std::size_t>(index * 16 + offset)];
}

// Returns the file's first cluster. On a 2D disk, 5,000 bytes need 20 sectors and so 3 clusters:
// the first two hold the number of the next, and the last, with 4 sectors used, holds 0xC4.
int N88Disk::add(const File& file) {
    const std::size_t clusterBytes = static_cast<std::size_t>(sectorsPerCluster) * 256;
    // An empty file still takes one sector, so there is always a first cluster for its entry to
    // name.
    const std::size_t sectors = std::max<std::size_t>(1, (file.data.size() + 255) / 256);
    const std::size_t needed =
        (sectors + static_cast<std::size_t>(sectorsPerCluster) - 1) / static_cast<std::size_t>(sectorsPerCluster);
    std::vector<int> taken;
    for (int cluster = 0; cluster < clusters && taken.size() < needed; ++cluster) {
        if (fat(0, cluster) == 0xFF) taken.push_back(cluster);
    }
    // Nothing has been written yet, so a disk that is too full for this file is left as it was.
    if (taken.size() < needed) throw std::length_error("the N88-BASIC disk is full");
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const bool last = k + 1 == taken.size();
        const std::size_t used = sectors - k * static_cast<std::size_t>(sectorsPerCluster);
        // Cluster numbers stay below 160, so a link can't be mistaken for a last cluster's value,
        // which starts at 0xC1.
        setFat(taken[k], last ? static_cast<std::uint8_t>(0xC0 + used) : static_cast<std::uint8_t>(taken[k + 1]));
        const std::size_t at = static_cast<std::size_t>(sectorOf(taken[k])) * 256;
        const std::size_t from = k * clusterBytes;
        // Pads the file's last sector with zeros. Sectors of the last cluster beyond the used ones
        // keep their former bytes.
        std::fill_n(raw.begin() + static_cast<std::ptrdiff_t>(at), last ? used * 256 : clusterBytes, 0x00);
        if (from < file.data.size()) {
            const std::size_t count = std::min(clusterBytes, file.data.size() - from);
            std::copy_n(file.data.begin() + static_cast<std::ptrdiff_t>(from), count,
                        raw.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    const int index = entries_++;
    std::string name = file.name, ext = file.ext;
    // Shorter names are padded with spaces and longer ones cut, since the fields have fixed
    // widths.
    name.resize(6, ' ');
    ext.resize(3, ' ');
    for (int i = 0; i < 6; ++i) entry(index, i) = static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i) entry(index, 6 + i) = static_cast<std::uint8_t>(ext[static_cast<std::size_t>(i)]);
    entry(index, 9) = file.attribute;
    entry(index, 10) = static_cast<std::uint8_t>(taken.front());
    for (int i = 11; i < 16; ++i) entry(index, i) = 0x00;
    return taken.front();
}

// The inverse of the linear layout: on a 2D disk sector 592 is C 18, H 1, R 1, track 37. With one
// head, H is always 0 and the track is 2 * C.
void N88Disk::place(long linear, int& track, int& c, int& h, int& r) const {
    c = static_cast<int>(linear / (spt * heads));
    h = static_cast<int>(linear / spt % heads);
    r = static_cast<int>(linear % spt + 1);
    track = 2 * c + h;
}

Disk N88Disk::disk() const {
    // A 2HD disk's track 0 keeps only 128 bytes of each sector, which costs no file anything
    // because cluster 0 is reserved there.
    return sectorsAsDisk(raw, cylinders, heads, spt, 256, media, variant == "2HD" ? 0 : -1, 128);
}

// Clusters have 16 sectors on every kind. A 2HD disk's 4,004 sectors make 250 clusters with 4
// sectors left over, which no cluster covers. `reserved` spans the FAT and the root directory: 3
// clusters are sectors 0 to 47, and the 2HD directory fills 32 to 47.
HuDisk::HuDisk(const std::string& kind) : variant(kind) {
    if (kind == "2D") {
        cylinders = 40, spt = 16, clusters = 80, reserved = 2, fatSectors = 1, fatSector = 14, directorySector = 16;
        media = 0x00;
    } else if (kind == "2DD") {
        cylinders = 80, spt = 16, clusters = 160, reserved = 2, fatSectors = 2, fatSector = 14, directorySector = 16;
        media = 0x10;
    } else if (kind == "2HD") {
        cylinders = 77, spt = 26, clusters = 250, reserved = 3, fatSectors = 2, fatSector = 28, directorySector = 32;
        media = 0x20;
    } else {
        throw std::invalid_argument("no Hu-BASIC disk of kind " + kind);
    }
    raw.assign(static_cast<std::size_t>(cylinders * 2 * spt) * 256, 0xE5);
    // Zero marks a free cluster here, and 0xFF an unused directory entry. The reserved clusters
    // are chained only after this, or the fill would free them again.
    std::fill_n(raw.begin() + fatSector * 256, fatSectors * 256, 0x00);
    std::fill_n(raw.begin() + directorySector * 256, 16 * 256, 0xFF);
    setNext(0, 1);
    setEnd(1, 16);
    if (reserved == 3) setEnd(2, 16);
}

namespace {

// Where a cluster's byte (and, past 128 clusters, its high bits) stand.
std::size_t huFatByte(const HuDisk& d, int cluster) {
    const std::size_t at = static_cast<std::size_t>(d.fatSector) * 256;
    // Up to 128 clusters, a cluster has one byte. Above that, each FAT sector serves 128 clusters,
    // with the low 7 bits in its first half and the high bits 128 bytes further on: cluster 130
    // has its bytes at 2 and 130 of the second sector.
    if (d.clusters <= 128) return at + static_cast<std::size_t>(cluster);
    return at + static_cast<std::size_t>(cluster / 128) * 256 + static_cast<std::size_t>(cluster % 128);
}

}  // namespace

void HuDisk::setNext(int cluster, int next) {
    const std::size_t at = huFatByte(*this, cluster);
    // Bit 7 of the low byte is left for setEnd's mark, so a link to cluster 130 is stored as low
    // 2, high 1.
    raw[at] = static_cast<std::uint8_t>(clusters <= 128 ? next : next & 0x7F);
    if (clusters > 128) raw[at + 128] = static_cast<std::uint8_t>(next >> 7);
}

void HuDisk::setEnd(int cluster, int used) {
    const std::size_t at = huFatByte(*this, cluster);
    // An end holds the count of used sectors less one: 1 sector gives 0x80, a full 16 give 0x8F.
    raw[at] = static_cast<std::uint8_t>(0x80 + used - 1);
    if (clusters > 128) raw[at + 128] = 0;
}

bool HuDisk::isFree(int cluster) const {
    const std::size_t at = huFatByte(*this, cluster);
    // Both halves count: a link to cluster 128 has a low byte of 0 and shows as taken only by its
    // high byte.
    return raw[at] == 0 && (clusters <= 128 || raw[at + 128] == 0);
}

int HuDisk::freeCluster() const {
    // The system's clusters are passed over whatever their FAT bytes hold.
    for (int c = reserved; c < clusters; ++c) {
        if (isFree(c)) return c;
    }
    throw std::length_error("the Hu-BASIC disk is full");
}

// A negative `folder` means the root directory; otherwise it is the cluster that addFolder
// returned. Either area is 16 sectors, room for 128 entries.
std::size_t HuDisk::entryAt(int folder, int index) const {
    const long sector = folder < 0 ? directorySector : sectorOf(folder);
    return static_cast<std::size_t>(sector) * 256 + static_cast<std::size_t>(index) * 32;
}

std::uint8_t& HuDisk::entry(int folder, int index, int offset) {
    return raw[entryAt(folder, index) + static_cast<std::size_t>(offset)];
}

// Entries are counted separately for each folder, so filling one does not move the next entry of
// another.
int HuDisk::nextEntry(int folder) { return entries_[folder]++; }

int HuDisk::add(const File& file, int folder) {
    const std::size_t sectors = std::max<std::size_t>(1, (file.data.size() + 255) / 256);
    std::vector<int> taken;
    // Takes one cluster for every 16 sectors or part of them: 20 sectors give a full cluster and
    // one with 4 used. The marks made here are provisional; the loop below links the clusters and
    // sets the true end, 0x83 in this case.
    for (std::size_t left = sectors; left > 0; left -= std::min<std::size_t>(left, 16)) {
        const int c = freeCluster();
        taken.push_back(c);
        setEnd(c, 16);  // taken, for the next search
    }
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const bool last = k + 1 == taken.size();
        const std::size_t used = sectors - k * 16;
        if (last) {
            setEnd(taken[k], static_cast<int>(used));
        } else {
            setNext(taken[k], taken[k + 1]);
        }
        const std::size_t at = static_cast<std::size_t>(sectorOf(taken[k])) * 256;
        const std::size_t from = k * 16 * 256;
        if (from < file.data.size()) {
            std::copy_n(file.data.begin() + static_cast<std::ptrdiff_t>(from),
                        std::min<std::size_t>(16 * 256, file.data.size() - from),
                        raw.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    const int index = nextEntry(folder);
    std::string name = file.name, ext = file.ext;
    name.resize(13, ' ');
    ext.resize(3, ' ');
    const std::size_t e = entryAt(folder, index);
    // Bytes that no field below sets stay zero, rather than the 0xFF of an unused entry.
    std::fill_n(raw.begin() + static_cast<std::ptrdiff_t>(e), 32, 0x00);
    raw[e] = file.mode;
    std::copy(name.begin(), name.end(), raw.begin() + static_cast<std::ptrdiff_t>(e) + 1);
    std::copy(ext.begin(), ext.end(), raw.begin() + static_cast<std::ptrdiff_t>(e) + 0x0E);
    raw[e + 0x11] = file.password;
    // `sizeZero` changes only the entry's size field; the data and its cluster chain are still
    // written in full.
    putLe16(raw, e + 0x12, file.sizeZero ? 0 : static_cast<std::uint32_t>(file.data.size()));
    putLe16(raw, e + 0x14, file.load);
    putLe16(raw, e + 0x16, file.exec);
    const Bytes date = {0x27, 0x11, 0x04, 0x20, 0x15};  // 2027, January, a Monday, the 4th, 20:15
    std::copy(date.begin(), date.end(), raw.begin() + static_cast<std::ptrdiff_t>(e) + 0x18);
    // Split as in the FAT: cluster 130 is stored as 02 01.
    raw[e + 0x1E] = static_cast<std::uint8_t>(taken.front() & 0x7F);
    raw[e + 0x1F] = static_cast<std::uint8_t>(taken.front() >> 7);
    return taken.front();
}

int HuDisk::addFolder(const std::string& name, int folder) {
    // A folder is a file of exactly one cluster whose 0xFF bytes make all its entries unused. The
    // returned cluster is what add() and addFolder take as `folder`.
    Bytes empty(16 * 256, 0xFF);
    const int cluster = add({name, "", 0x80, empty}, folder);
    return cluster;
}

Disk HuDisk::disk() const { return sectorsAsDisk(raw, cylinders, 2, spt, 256, media); }

// The first 64 sectors lie outside the clusters: 152 clusters of 8 sectors are 1,216 of the 2D
// disk's 1,280, and 156 of 16 are 2,496 of the 2DD disk's 2,560. The FAT at sector 32 and the
// directory at 35 to 63 stand in that part, so no cluster needs reserving.
FmDisk::FmDisk(const std::string& kind) : variant(kind) {
    if (kind == "2D") {
        cylinders = 40, sectorsPerCluster = 8, clusters = 152, media = 0x00;
    } else if (kind == "2DD") {
        cylinders = 80, sectorsPerCluster = 16, clusters = 156, media = 0x10;
    } else {
        throw std::invalid_argument("no F-BASIC disk of kind " + kind);
    }
    raw.assign(static_cast<std::size_t>(cylinders * 2 * 16) * 256, 0xE5);
    raw[2 * 256] = kind == "2D" ? 'S' : 'E';
    std::fill_n(raw.begin() + 32 * 256, 256, 0xFF);
    raw[32 * 256] = 0x00;
    std::fill_n(raw.begin() + 35 * 256, 29 * 256, 0xFF);
}

// The clusters' bytes begin after 5 others in the FAT sector, the first of which the constructor
// sets to 0.
std::uint8_t& FmDisk::fat(int cluster) { return raw[32 * 256 + 5 + static_cast<std::size_t>(cluster)]; }

std::uint8_t& FmDisk::entry(int index, int offset) {
    return raw[35 * 256 + static_cast<std::size_t>(index) * 32 + static_cast<std::size_t>(offset)];
}

// Wraps code in a 5-byte head and a 6-byte tail, numbers high byte first: a load address of 0x1234
// is stored as 12 34. The length has 16 bits, so `code` must stay below 64 KiB.
Bytes FmDisk::machineFile(const Bytes& code, std::uint16_t load, std::uint16_t exec) {
    Bytes out = {0x00, static_cast<std::uint8_t>(code.size() >> 8), static_cast<std::uint8_t>(code.size()),
                 static_cast<std::uint8_t>(load >> 8), static_cast<std::uint8_t>(load)};
    out.insert(out.end(), code.begin(), code.end());
    const Bytes tail = {0xFF, 0x00, 0x00, static_cast<std::uint8_t>(exec >> 8), static_cast<std::uint8_t>(exec), 0x1A};
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

int FmDisk::add(const File& file) {
    const std::size_t spc = static_cast<std::size_t>(sectorsPerCluster);
    const std::size_t sectors = std::max<std::size_t>(1, (file.data.size() + 255) / 256);
    std::vector<int> taken;
    for (int c = 0; c < clusters && taken.size() < (sectors + spc - 1) / spc; ++c) {
        if (fat(c) == 0xFF) taken.push_back(c);
    }
    // As the FAT is still untouched, a file that does not fit changes nothing.
    if (taken.size() < (sectors + spc - 1) / spc) throw std::length_error("the F-BASIC disk is full");
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const bool last = k + 1 == taken.size();
        const std::size_t used = sectors - k * spc;
        // The end value counts from 0, unlike N88Disk's: 5,000 bytes on a 2D disk leave 4 sectors
        // in the third cluster, stored as 0xC3 and not 0xC4.
        fat(taken[k]) = last ? static_cast<std::uint8_t>(0xC0 + used - 1) : static_cast<std::uint8_t>(taken[k + 1]);
        const std::size_t at = static_cast<std::size_t>(sectorOf(taken[k])) * 256;
        // The file's last sector is padded with 0xFF, and sectors beyond the used ones are left
        // alone.
        std::fill_n(raw.begin() + static_cast<std::ptrdiff_t>(at), (last ? used : spc) * 256, 0xFF);
        const std::size_t from = k * spc * 256;
        if (from < file.data.size()) {
            std::copy_n(file.data.begin() + static_cast<std::ptrdiff_t>(from),
                        std::min(spc * 256, file.data.size() - from), raw.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    const int index = entries_++;
    std::string name = file.name;
    name.resize(8, ' ');
    // Clears the entry's 0xFF bytes before the fields go in, so those not set below read as zero.
    for (int i = 0; i < 32; ++i) entry(index, i) = 0x00;
    for (int i = 0; i < 8; ++i) entry(index, i) = static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]);
    entry(index, 0x0B) = file.type;
    entry(index, 0x0C) = file.ascii;
    entry(index, 0x0D) = file.random;
    entry(index, 0x0E) = static_cast<std::uint8_t>(taken.front());
    return taken.front();
}

Disk FmDisk::disk() const { return sectorsAsDisk(raw, cylinders, 2, 16, 256, media); }

// Each 64-byte block opens with the tag and is filled up with its own number, so a misplaced
// sector shows. With the tag "AB", bytes 64 and 65 are the tag and 66 to 127 hold 1. The number
// wraps at 256, so the content repeats after 16,384 bytes.
Bytes fileContent(const std::string& tag, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = i % 64 < tag.size() ? static_cast<std::uint8_t>(tag[i % 64]) : static_cast<std::uint8_t>(i / 64);
    }
    return bytes;
}

}  // namespace testimage
