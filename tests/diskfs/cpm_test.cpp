#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "diskfs/systems.h"
#include "tests/diskfs/fs_fixture.h"
#include "tests/support/cpm_fixtures.h"
#include "tests/support/fs_images.h"

using testimage::Bytes;
using testimage::CpmKind;

namespace {

#define D88CUT_NEEDS_CPM_FIXTURES()       \
    if (testimage::cpmFixtures().empty()) \
    GTEST_SKIP() << "needs the CP/M disks that cpmtools makes at build time (cpmtools)"

std::string lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

class Cpm : public FsTest, public ::testing::WithParamInterface<CpmKind> {};

// Files of one record and of none, one that fills an extent, one of many
// extents (with two-byte block numbers on the 2HD disk), under users 0, 3
// and 15, with attributes set and a file deleted: the listing is cpmls's,
// the bytes cpmcp's.
TEST_P(Cpm, ListsWhatCpmlsListsAndGivesWhatCpmcpGives) {
    D88CUT_NEEDS_CPM_FIXTURES();
    const CpmKind& kind = GetParam();
    ASSERT_TRUE(read(testimage::cpmDisk(kind, testimage::cpmRaw(kind))));
    EXPECT_EQ(listing().system, "CP/M");
    EXPECT_EQ(listing().variant, kind.variant);
    EXPECT_EQ(kinds(), "");
    std::set<std::string> paths;
    for (const DiskFile& f : listing().files) {
        if (f.deleted) continue;
        paths.insert(lower(f.path));
        SCOPED_TRACE(f.path);
        EXPECT_TRUE(f.whole());
        EXPECT_EQ(bytesOf(f.path), testimage::cpmcpBytes(kind, lower(f.path)));
    }
    EXPECT_EQ(paths, testimage::cpmlsPaths(kind));
    ASSERT_NE(file("3:A.TXT"), nullptr);
    EXPECT_EQ(file("3:A.TXT")->attributes, "read-only") << "the bit said, and gone from the name";
    EXPECT_EQ(file("0:BIG.COM")->attributes, "system");
    const auto gone =
        std::find_if(listing().files.begin(), listing().files.end(), [](const DiskFile& f) { return f.deleted; });
    ASSERT_NE(gone, listing().files.end());
    EXPECT_EQ(gone->rawName, "GONE.BIN");
}

INSTANTIATE_TEST_SUITE_P(Layouts, Cpm, ::testing::ValuesIn(testimage::kCpmKinds),
                         [](const ::testing::TestParamInfo<CpmKind>& param) {
                             std::string name;
                             for (const char ch : std::string(param.param.fixture)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch)) != 0) name += ch;
                             }
                             return name;
                         });

class CpmFixture : public FsTest {};

// Detection is weak by nature: one entry CP/M never writes, and the disk
// is no CP/M disk, unless a layout is named.
TEST_F(CpmFixture, OneEntryCpmNeverWritesAndTheDiskIsUnknownUnlessNamed) {
    D88CUT_NEEDS_CPM_FIXTURES();
    const CpmKind& kind = testimage::kCpmKinds[0];
    const std::size_t dir = 4 * 16 * 256;
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"a user of 16", 0, 16},
        {"a record count past 128", 15, 0x81},
        {"a block past the disk", 16, 200},
        {"a name with a control character", 1, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes raw = testimage::cpmRaw(kind);
        raw[dir + c.offset] = c.value;
        EXPECT_FALSE(read(testimage::cpmDisk(kind, raw)));
        EXPECT_TRUE(read(testimage::cpmDisk(kind, raw), fileSystemNamed("cpm:pc88-2d")));
        EXPECT_EQ(listing().variant, kind.variant);
        EXPECT_NE(kinds(), "");
    }
    // Two entries on one block.
    Bytes raw = testimage::cpmRaw(kind);
    raw[dir + 32 + 16] = raw[dir + 16];
    EXPECT_FALSE(read(testimage::cpmDisk(kind, raw)));
    // A disk of 0xE5 alone is what many systems format: no CP/M disk.
    EXPECT_FALSE(read(testimage::sectorsAsDisk(Bytes(327680, 0xE5), 40, 2, 16, 256, 0x00)));
}

TEST_F(CpmFixture, OtherSystemsDisksAreNotTakenForIt) {
    testimage::N88Disk n88("2D");
    n88.add({"PROG", "", 0x01, Bytes(10, 1)});
    ASSERT_TRUE(read(n88.disk()));
    EXPECT_EQ(listing().system, "N88-BASIC");
    testimage::HuDisk hu("2D");
    hu.add({"PROG", "", 0x01, Bytes(10, 1)});
    ASSERT_TRUE(read(hu.disk()));
    EXPECT_EQ(listing().system, "Hu-BASIC");
    testimage::FmDisk fm("2D");
    fm.add({"PROG", 0, 0, 0, Bytes(10, 1)});
    ASSERT_TRUE(read(fm.disk()));
    EXPECT_EQ(listing().system, "F-BASIC");
}

}  // namespace
