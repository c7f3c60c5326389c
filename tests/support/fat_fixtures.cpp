/*
 * Serves the FAT12 fixtures as raw images, as Disks and as the expected listings and file bytes.
 * The table gives each geometry, and its fixture name is the stem of the .img, .mdir and .files
 * entries; an image of another name can be wrapped in a kind's geometry through the second
 * fatDisk.
 */
#include "tests/support/fat_fixtures.h"

#include <fstream>

#include "tests/support/fs_images.h"
#include "tests/support/scratch_dir.h"

namespace testimage {

const FatKind kFatKinds[6] = {
    {"pc98-2hd", "PC-98 2HD", 77, 2, 8, 1024, 0x20},   {"2dd-640", "2DD 640 KB", 80, 2, 8, 512, 0x10},
    {"2dd-720", "2DD 720 KB", 80, 2, 9, 512, 0x10},    {"msx-1dd-360", "MSX 1DD 360 KB", 80, 1, 9, 512, 0x10},
    {"2hd-1440", "2HD 1.44 MB", 80, 2, 18, 512, 0x20}, {"2d-360", "2D 360 KB", 40, 2, 9, 512, 0x00},
};

// Bound to the table's first row, so a new kind must not go in before it.
const FatKind& pc98Fat() { return kFatKinds[0]; }

std::filesystem::path fatFixtures() {
    const std::filesystem::path dir = std::filesystem::u8path(D88CUT_FAT_FIXTURES);
    std::error_code error;
    // Only the PC-98 image is looked for; a failed lookup gives the empty path, not an exception.
    return std::filesystem::exists(dir / "pc98-2hd.img", error) ? dir : std::filesystem::path();
}

Bytes fatRaw(const std::string& fixture) { return readFile(fatFixtures() / (fixture + ".img")); }

Disk fatDisk(const FatKind& kind, const Bytes& raw) {
    return sectorsAsDisk(raw, kind.cylinders, kind.heads, kind.spt, kind.sectorBytes, kind.media);
}

Disk fatDisk(const FatKind& kind, const std::string& fixture) { return fatDisk(kind, fatRaw(fixture)); }

std::set<std::string> mdirPaths(const FatKind& kind) {
    std::set<std::string> paths;
    std::ifstream lines(fatFixtures() / (std::string(kind.fixture) + ".mdir"), std::ios::binary);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) paths.insert(line);
    }
    return paths;
}

Bytes mcopyBytes(const FatKind& kind, const std::string& path) {
    // The listed path is UTF-8, which u8path converts to the platform's own encoding.
    return readFile(fatFixtures() / (std::string(kind.fixture) + ".files") / std::filesystem::u8path(path));
}

}  // namespace testimage
