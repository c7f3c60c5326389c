// Writes a crafted worst case for bench/compare: DISKS disks of DISK_SIZE bytes
// whose track walks run through the rest of the file, as a dense chain of bare
// record headers or a sparse one of records with large data.
//
//     make_chain_image dense|sparse DISKS DISK_SIZE FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chain_image.h"

int main(int argc, char** argv) {
    const bool dense = argc == 5 && std::strcmp(argv[1], "dense") == 0;
    const bool sparse = argc == 5 && std::strcmp(argv[1], "sparse") == 0;
    if (!dense && !sparse) {
        std::fprintf(stderr, "usage: make_chain_image dense|sparse DISKS DISK_SIZE FILE\n");
        return 2;
    }
    const int disks = std::atoi(argv[2]);
    const auto diskSize = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const testimage::Bytes image = testimage::chainImage(disks, diskSize, dense ? 0 : 60000);
    std::FILE* out = std::fopen(argv[4], "wb");
    const bool written = out != nullptr && std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (out == nullptr || std::fclose(out) != 0 || !written) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}
