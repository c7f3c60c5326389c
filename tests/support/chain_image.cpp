#include "chain_image.h"

#include <stdexcept>
#include <vector>

#include "demo_image.h"

namespace testimage {

namespace {

constexpr std::uint32_t kHeaderSize = 688;
constexpr std::uint32_t kRecordHeaderSize = 16;
constexpr std::uint32_t kBootRecordSize = kRecordHeaderSize + 256;
// Where each disk's chain starts: behind its header and its boot record.
constexpr std::uint32_t kChainStart = kHeaderSize + kBootRecordSize;

Disk chainDisk(std::uint32_t diskSize, std::uint16_t recordData, bool bridgeToNext) {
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
        rec.c = rec.h = rec.r = rec.n = 0xFF;
        rec.sectorCount = i % 2 == 0 ? 2 : 1;
        rec.data.resize(data / records + (i < data % records ? 1 : 0));
        chain.records.push_back(rec);
    }
    if (bridgeToNext) {
        Record& last = chain.records.back();
        last.dataSizeField = static_cast<std::uint16_t>(last.data.size() + kChainStart);
    }
    disk.tracks.push_back(chain);
    for (int track = 2; track < 164; ++track) disk.trackOffsetFields[track] = kChainStart;
    return disk;
}

}  // namespace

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

}  // namespace testimage
