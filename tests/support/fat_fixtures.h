#ifndef TESTS_SUPPORT_FAT_FIXTURES_H
#define TESTS_SUPPORT_FAT_FIXTURES_H

// The FAT12 disks that mkfs.fat and mtools made at build time
// (tests/diskfs/make_fat_fixtures.sh): for each kind, the raw image wrapped as
// D88 tracks, the paths mdir lists and the bytes mcopy gives of each file.

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/image_builder.h"

namespace testimage {

struct FatKind {
    const char* fixture;  // the fixture's name
    const char* variant;  // as the listing names it
    int cylinders, heads, spt, sectorBytes;
    std::uint8_t media;  // the D88 header's
};
extern const FatKind kFatKinds[6];
const FatKind& pc98Fat();

// Where the fixtures are; empty where the build could not make them (no
// mkfs.fat or mtools).
std::filesystem::path fatFixtures();
Bytes fatRaw(const std::string& fixture);
Disk fatDisk(const FatKind& kind, const Bytes& raw);
Disk fatDisk(const FatKind& kind, const std::string& fixture);
// mdir's paths, folders ending in '/'.
std::set<std::string> mdirPaths(const FatKind& kind);
Bytes mcopyBytes(const FatKind& kind, const std::string& path);

}  // namespace testimage

#endif
