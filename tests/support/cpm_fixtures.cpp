/*
 * Finds the CP/M fixtures in the directory that D88CUT_CPM_FIXTURES names and turns them into what
 * a test compares: a Disk, a set of listed paths or one file's bytes. A kind's fixture name is the
 * stem of its .img, .cpmls and .files entries, so the table and the directory must agree.
 */
#include "tests/support/cpm_fixtures.h"

#include <algorithm>
#include <fstream>

#include "tests/support/fs_images.h"
#include "tests/support/scratch_dir.h"

namespace testimage {

const CpmKind kCpmKinds[3] = {
    {"pc88-2d", "PC-8801 2D", 40, 16, 0x00},
    {"x1-2d", "X1 2D", 40, 16, 0x00},
    {"pc88-2hd", "PC-8801 2HD", 77, 26, 0x20},
};

std::filesystem::path cpmFixtures() {
    const std::filesystem::path dir = std::filesystem::u8path(D88CUT_CPM_FIXTURES);
    std::error_code error;
    // One image stands for the whole set. The error_code overload makes a failed lookup count as
    // no fixtures instead of throwing.
    return std::filesystem::exists(dir / "pc88-2d.img", error) ? dir : std::filesystem::path();
}

Bytes cpmRaw(const CpmKind& kind) { return readFile(cpmFixtures() / (std::string(kind.fixture) + ".img")); }

Disk cpmDisk(const CpmKind& kind, const Bytes& raw) {
    // The PC-8801's 2HD disks have 128-byte FM sectors on C 0 H 0, the boot track.
    return sectorsAsDisk(raw, kind.cylinders, 2, kind.spt, 256, kind.media, kind.spt == 26 ? 0 : -1, 128);
}

std::set<std::string> cpmlsPaths(const CpmKind& kind) {
    std::set<std::string> paths;
    std::ifstream lines(cpmFixtures() / (std::string(kind.fixture) + ".cpmls"), std::ios::binary);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) paths.insert(line);
    }
    return paths;
}

Bytes cpmcpBytes(const CpmKind& kind, const std::string& path) {
    std::string name = path;
    // The stored names have '_' where cpmls has ':', so "0:big.com" is read from "0_big.com".
    std::replace(name.begin(), name.end(), ':', '_');
    return readFile(cpmFixtures() / (std::string(kind.fixture) + ".files") / name);
}

}  // namespace testimage
