// Writes a crafted worst case for bench/compare: DISKS disks of DISK_SIZE bytes
// whose track walks run through the rest of the file, as a dense chain of bare
// record headers, a sparse one of records with large data, or one of records
// just larger than the reader's window with Disk C's sectors at its very end
// (for `d88cut FILE c`).
//
//     make_chain_image dense|sparse|catalogue-at-end DISKS DISK_SIZE FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chain_image.h"

namespace {

// One byte more than the reader's window holds.
constexpr std::uint16_t kBeyondWindow = 32769;

}  // namespace

int main(int argc, char** argv) {
    const char* kind = argc == 5 ? argv[1] : "";
    const bool dense = std::strcmp(kind, "dense") == 0;
    const bool sparse = std::strcmp(kind, "sparse") == 0;
    const bool atEnd = std::strcmp(kind, "catalogue-at-end") == 0;
    if (!dense && !sparse && !atEnd) {
        std::fprintf(stderr, "usage: make_chain_image dense|sparse|catalogue-at-end DISKS DISK_SIZE FILE\n");
        return 2;
    }
    const int disks = std::atoi(argv[2]);
    const auto diskSize = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const testimage::Bytes image =
        atEnd ? testimage::chainImageEndingWith(disks, diskSize, kBeyondWindow, {20, 21, 22, 23, 24, 25, 70, 71})
              : testimage::chainImage(disks, diskSize, dense ? 0 : 60000);
    std::FILE* out = std::fopen(argv[4], "wb");
    const bool written = out != nullptr && std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (out == nullptr || std::fclose(out) != 0 || !written) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}
