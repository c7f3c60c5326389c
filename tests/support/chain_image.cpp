#include "tests/support/chain_image.h"

#include <stdexcept>
#include <vector>

#include "tests/support/demo_image.h"

namespace testimage {

namespace {

constexpr std::uint32_t kHeaderSize = 688;
constexpr std::uint32_t kRecordHeaderSize = 16;
constexpr std::uint32_t kBootRecordSize = kRecordHeaderSize + 256;
// Where each disk's chain starts: behind its header and its boot record.
constexpr std::uint32_t kChainStart = kHeaderSize + kBootRecordSize;

// The ID of the i-th record of a chain called as `ids` says; none is a
// sector that d88cut asks for (N is never 1).
void nameRecord(Record& rec, ChainIds ids, std::uint32_t i) {
    std::uint32_t id = 0xFFFFFFFFu;
    if (ids == ChainIds::Colliding) {
        // x * 2654435769 mod 2^32 below 128 modulo 2^24: the 32,768 values
        // (t << 24 | s) for s below 128, times the inverse of 2654435769.
        constexpr std::uint32_t kInverse = 340573321u;  // 2654435769 * 340573321 = 1 mod 2^32
        for (std::uint32_t j = i % 32768;; j = (j + 1) % 32768) {
            id = (j >> 7 << 24 | (j % 128)) * kInverse;
            if ((id & 0xFF) != 1) break;  // N 1 is a sector d88cut asks for
        }
    } else if (ids == ChainIds::Distinct) {
        id = i << 8 | 0xFE;
    }
    rec.c = static_cast<std::uint8_t>(id >> 24);
    rec.h = static_cast<std::uint8_t>(id >> 16);
    rec.r = static_cast<std::uint8_t>(id >> 8);
    rec.n = static_cast<std::uint8_t>(id);
}

Disk chainDisk(std::uint32_t diskSize, std::uint16_t recordData, bool bridgeToNext, ChainIds ids = ChainIds::Same,
               bool distinctStarts = false, std::uint32_t* counter = nullptr) {
    if (diskSize < kChainStart + 2 * kRecordHeaderSize) throw std::invalid_argument("disk too small for a chain");
    const std::uint32_t room = diskSize - kChainStart;
    // An even number of records, so the next disk's chain goes on with count 2.
    std::uint32_t records =
        2 * ((room + 2 * (kRecordHeaderSize + recordData) - 1) / (2 * (kRecordHeaderSize + recordData)));
    if (records * kRecordHeaderSize > room) records -= 2;
    const std::uint32_t data = room - records * kRecordHeaderSize;
    if (data / records + 1 + kChainStart > 0xFFFF) throw std::invalid_argument("records too large to bridge a header");

    Disk disk = demoDisk('A');
    Track boot;
    boot.index = 0;
    boot.records.push_back(*disk.record(0, 1));
    boot.records.back().sectorCount = 2;
    disk.tracks = {boot};

    Track chain;
    chain.index = 1;
    for (std::uint32_t i = 0; i < records; ++i) {
        Record rec;
        nameRecord(rec, ids, counter != nullptr ? (*counter)++ : i);
        // Where each track starts at a record of its own, no count may end
        // the walk there: the bound does.
        rec.sectorCount = distinctStarts ? 0xFFFF : i % 2 == 0 ? 2 : 1;
        rec.data.resize(data / records + (i < data % records ? 1 : 0));
        chain.records.push_back(rec);
    }
    if (bridgeToNext) {
        Record& last = chain.records.back();
        last.dataSizeField = static_cast<std::uint16_t>(last.data.size() + kChainStart);
    }
    disk.tracks.push_back(chain);
    std::uint32_t at = kChainStart;
    for (int track = 2; track < 164; ++track) {
        disk.trackOffsetFields[track] = at;
        if (distinctStarts && static_cast<std::size_t>(track - 1) < chain.records.size()) {
            at += kRecordHeaderSize +
                  static_cast<std::uint32_t>(chain.records[static_cast<std::size_t>(track - 2)].data.size());
        }
    }
    return disk;
}

// A bare record, count 65,535, that no search asks for.
void bareRecord(Bytes& b, std::size_t at, std::uint32_t id, std::uint8_t h, std::uint16_t dataSize) {
    b[at] = static_cast<std::uint8_t>(id >> 8);
    b[at + 1] = h;
    b[at + 2] = static_cast<std::uint8_t>(id);
    b[at + 3] = 1;
    putLe16(b, at + 4, 65535);
    putLe16(b, at + 14, dataSize);
}

// tailStartsImage (ownStarts) and staggeredStartsImage.
Bytes startsImage(int disks, int chain, bool ownStarts) {
    Bytes image;
    for (int d = 0; d < disks; ++d) {
        const int records = ownStarts ? 164 + (d == disks - 1 ? 65535 : 0) : chain;
        Bytes disk(688 + 16 * static_cast<std::size_t>(records), 0);
        if (ownStarts) bareRecord(disk, 0, 0xEEEE, 0xEE, 688 - 16);  // the header as a record
        putLe32(disk, 0x1C, static_cast<std::uint32_t>(disk.size()));
        for (std::size_t t = 0; t < 164; ++t) putLe32(disk, 0x20 + 4 * t, static_cast<std::uint32_t>(688 + 16 * t));
        for (int r = 0; r < records; ++r) {
            bareRecord(disk, 688 + 16 * static_cast<std::size_t>(r), static_cast<std::uint32_t>(d * 164 + r),
                       r < 164 ? 0 : 1, 0);
        }
        image.insert(image.end(), disk.begin(), disk.end());
    }
    return image;
}

}  // namespace

Bytes chainImageOf(int disks, std::uint32_t diskSize, std::uint16_t recordData, ChainIds ids, bool distinctStarts) {
    Bytes image;
    std::uint32_t counter = 0;
    for (int i = 0; i < disks; ++i) {
        const Bytes disk = buildDisk(chainDisk(diskSize, recordData, i + 1 < disks, ids, distinctStarts, &counter));
        image.insert(image.end(), disk.begin(), disk.end());
    }
    return image;
}

Bytes chainImage(int disks, std::uint32_t diskSize, std::uint16_t recordData) {
    return chainImageEndingWith(disks, diskSize, recordData, {});
}

Bytes chainImageEndingWith(int disks, std::uint32_t diskSize, std::uint16_t recordData,
                           const std::vector<int>& tracks) {
    const Bytes bridged = buildDisk(chainDisk(diskSize, recordData, true));
    Disk lastDisk = chainDisk(diskSize, recordData, false);
    // The counts go on alternating, so no walk ends before the last record.
    std::vector<Record>& chain = lastDisk.tracks.back().records;
    for (const int track : tracks) {
        for (int r = 1; r <= 16; ++r) {
            Record rec;
            rec.c = static_cast<std::uint8_t>(track / 2);
            rec.h = static_cast<std::uint8_t>(track % 2);
            rec.r = static_cast<std::uint8_t>(r);
            rec.sectorCount = chain.size() % 2 == 0 ? 2 : 1;
            rec.data = sectorPattern('C', track, r);
            chain.push_back(rec);
        }
    }
    const Bytes last = buildDisk(lastDisk);
    Bytes image;
    for (int i = 0; i < disks; ++i) {
        const Bytes& disk = i + 1 < disks ? bridged : last;
        image.insert(image.end(), disk.begin(), disk.end());
    }
    return image;
}

Bytes tailStartsImage(int disks) { return startsImage(disks, 0, true); }

Bytes staggeredStartsImage(int disks, int records) { return startsImage(disks, records, false); }

}  // namespace testimage
