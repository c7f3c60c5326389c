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
        tailStarts       ? testimage::tailStartsImage(disks)
        : staggered      ? testimage::staggeredStartsImage(disks, recordData)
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
