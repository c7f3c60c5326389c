#ifndef TESTS_SUPPORT_CPM_FIXTURES_H
#define TESTS_SUPPORT_CPM_FIXTURES_H

// The CP/M disks that cpmtools made at build time
// (tests/diskfs/make_cpm_fixtures.sh), with the layouts of
// tests/diskfs/cpm_diskdefs: for each, the raw image wrapped as D88 tracks,
// the files cpmls lists and the bytes cpmcp gives of each.

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/image_builder.h"

namespace testimage {

struct CpmKind {
    const char* fixture;  // the diskdef's name
    const char* variant;  // as the listing names it
    int cylinders, spt;
    std::uint8_t media;
};
extern const CpmKind kCpmKinds[3];

// Where the fixtures are; empty where the build could not make them (no cpmtools).
std::filesystem::path cpmFixtures();
Bytes cpmRaw(const CpmKind& kind);
Disk cpmDisk(const CpmKind& kind, const Bytes& raw);
// "0:big.com", a line each, as cpmls gives them.
std::set<std::string> cpmlsPaths(const CpmKind& kind);
Bytes cpmcpBytes(const CpmKind& kind, const std::string& path);

}  // namespace testimage

#endif
