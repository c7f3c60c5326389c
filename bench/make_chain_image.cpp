// Writes a crafted worst case for bench/compare: DISKS disks of DISK_SIZE bytes
// whose track walks run through the rest of the file, as a dense chain of bare
// record headers, a sparse one of records with large data (RECORD_DATA bytes
// each, 60000 unless given), or one of records just larger than the reader's
// window with Disk C's sectors at its very end (for `d88cut FILE c`); or one
// disk of one track: a record of 65,535 bytes and 65,534 bare copies of its ID
// (`copies`, DISKS and DISK_SIZE unused); or a dense chain of records whose IDs
// an index that hashes ID x 2654435769 >> 7 puts in one slot (`colliding`), or
// of records with distinct IDs into which every track of a disk starts at a
// record of its own (`distinct-starts`, RECORD_DATA bytes each, 0 unless given);
// or DISKS disks whose 164 tracks each start at a bare record of their own
// (data size 0, count 65,535), contiguous, each disk header readable as a
// record whose data is the rest of the header, the last disk ending in a
// chain of 65,535 such records, so that every walk runs on into that tail
// (`tail-starts`, DISK_SIZE unused); or DISKS disks whose 164 tracks start one
// record apart in a chain of RECORD_DATA such records (`staggered`).
//
//     make_chain_image dense|sparse|catalogue-at-end|copies|colliding|distinct-starts|tail-starts|staggered
//     DISKS DISK_SIZE FILE [RECORD_DATA]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/chain_image.h"

namespace {

// One byte more than the reader's window holds.
constexpr std::uint16_t kBeyondWindow = 32769;

}  // namespace

// One record of the most data a record holds, then bare copies of its ID, so
// that a walk passes the most records a count can name.
testimage::Bytes copiesImage() {
    testimage::Track track;
    testimage::Record large;
    large.sectorCount = 65535;
    large.data = testimage::Bytes(65535, 0x5A);
    track.records.push_back(large);
    testimage::Record bare = large;
    bare.data.clear();
    track.records.resize(65535, bare);
    testimage::Disk disk;
    disk.tracks = {track};
    return testimage::buildImage({disk});
}

void put16(testimage::Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(testimage::Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// A bare record, count 65,535, that no search asks for.
void bareRecord(testimage::Bytes& b, std::size_t at, std::uint32_t id, std::uint8_t h, std::uint16_t dataSize) {
    b[at] = static_cast<std::uint8_t>(id >> 8);
    b[at + 1] = h;
    b[at + 2] = static_cast<std::uint8_t>(id);
    b[at + 3] = 1;
    put16(b, at + 4, 65535);
    put16(b, at + 14, dataSize);
}

// See the head of the file: `tail-starts` (ownStarts) and `staggered`.
testimage::Bytes startsImage(int disks, int chain, bool ownStarts) {
    testimage::Bytes image;
    for (int d = 0; d < disks; ++d) {
        const int records = ownStarts ? 164 + (d == disks - 1 ? 65535 : 0) : chain;
        testimage::Bytes disk(688 + 16 * static_cast<std::size_t>(records), 0);
        if (ownStarts) bareRecord(disk, 0, 0xEEEE, 0xEE, 688 - 16);  // the header as a record
        put32(disk, 0x1C, static_cast<std::uint32_t>(disk.size()));
        for (std::size_t t = 0; t < 164; ++t) put32(disk, 0x20 + 4 * t, static_cast<std::uint32_t>(688 + 16 * t));
        for (int r = 0; r < records; ++r) {
            bareRecord(disk, 688 + 16 * static_cast<std::size_t>(r), static_cast<std::uint32_t>(d * 164 + r),
                       r < 164 ? 0 : 1, 0);
        }
        image.insert(image.end(), disk.begin(), disk.end());
    }
    return image;
}

int main(int argc, char** argv) {
    const char* kind = argc == 5 || argc == 6 ? argv[1] : "";
    const bool dense = std::strcmp(kind, "dense") == 0;
    const bool sparse = std::strcmp(kind, "sparse") == 0;
    const bool atEnd = std::strcmp(kind, "catalogue-at-end") == 0;
    const bool copies = std::strcmp(kind, "copies") == 0;
    const bool colliding = std::strcmp(kind, "colliding") == 0;
    const bool distinctStarts = std::strcmp(kind, "distinct-starts") == 0;
    const bool tailStarts = std::strcmp(kind, "tail-starts") == 0;
    const bool staggered = std::strcmp(kind, "staggered") == 0;
    if (!dense && !sparse && !atEnd && !copies && !colliding && !distinctStarts && !tailStarts && !staggered) {
        std::fprintf(stderr,
                     "usage: make_chain_image dense|sparse|catalogue-at-end|copies|colliding|distinct-starts|"
                     "tail-starts|staggered DISKS DISK_SIZE FILE [RECORD_DATA]\n");
        return 2;
    }
    const int disks = std::atoi(argv[2]);
    const auto diskSize = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const auto recordData = static_cast<std::uint16_t>(argc == 6 ? std::strtoul(argv[5], nullptr, 10)
                                                       : sparse  ? 60000
                                                                 : 0);
    const testimage::Bytes image =
        tailStarts       ? startsImage(disks, 0, true)
        : staggered      ? startsImage(disks, recordData, false)
        : colliding      ? testimage::chainImageOf(disks, diskSize, recordData, testimage::ChainIds::Colliding, false)
        : distinctStarts ? testimage::chainImageOf(disks, diskSize, recordData, testimage::ChainIds::Distinct, true)
        : copies         ? copiesImage()
        : atEnd ? testimage::chainImageEndingWith(disks, diskSize, kBeyondWindow, {20, 21, 22, 23, 24, 25, 70, 71})
                : testimage::chainImage(disks, diskSize, dense ? 0 : recordData);
    std::FILE* out = std::fopen(argv[4], "wb");
    const bool written = out != nullptr && std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (out == nullptr || std::fclose(out) != 0 || !written) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}
