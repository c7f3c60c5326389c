/*
 * Builds Hu-BASIC disks in memory, folders included, and checks what the reader lists and gives
 * back. The entry holds a size in bytes, so lengths must come back exact, and a chain shorter than
 * that size is an anomaly of its own. Faults are planted before disk() makes the image, through
 * setNext for the chains and entry for the directory, where -1 stands for the root. The last test
 * does without the builder and reads a real image from a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "diskfs/systems.h"
#include "tests/diskfs/fs_fixture.h"
#include "tests/support/byte_assert.h"
#include "tests/support/fs_images.h"
#include "tests/support/scratch_dir.h"

using testimage::Bytes;
using testimage::HuDisk;

namespace {

const char* const kKinds[] = {"2D", "2DD", "2HD"};

class HuBasic : public FsTest, public ::testing::WithParamInterface<const char*> {};

// Every file type, the lengths that matter against a 16-sector cluster, a
// folder in a folder, and (on the disks of more than 128 clusters) files
// past cluster 128, whose table values are split in two halves of a sector.
TEST_P(HuBasic, ListsEveryFileWithItsTypeSizeAddressesAndBytes) {
    HuDisk d(GetParam());
    struct Case {
        const char* name;
        const char* ext;
        std::uint8_t mode;
        std::size_t bytes;
        const char* type;
        const char* attributes;
    };
    // A cluster is 16 * 256 = 4,096 bytes. CLUSTER fills one to the last byte, OVER needs a second
    // for a single byte, and LONG NAME 13C, of 12,988 bytes, ends in a fourth.
    const Case cases[] = {
        {"ONE", "Bin", 0x01, 1, "machine", ""},
        {"SECTOR", "Bas", 0x02, 256, "BASIC", "read-only"},
        {"CLUSTER", "Asc", 0x04, 16 * 256, "ASCII", "hidden"},
        {"OVER", "", 0x01, 16 * 256 + 1, "machine", "read-after-write"},
        {"LONG NAME 13C", "Dat", 0x02, 3 * 16 * 256 + 700, "BASIC", ""},
    };
    // Matched to cases by position, so a new row needs a value here as well. SECTOR's mode byte
    // becomes 0x02 | 0x40 = 0x42.
    const std::uint8_t attributeBits[] = {0x00, 0x40, 0x10, 0x20, 0x00};
    int i = 0;
    for (const Case& c : cases) {
        d.add({c.name, c.ext, static_cast<std::uint8_t>(c.mode | attributeBits[i++]),
               testimage::fileContent(c.name, c.bytes), 0xC000, 0xC003});
    }
    const int folder = d.addFolder("GAMES");
    const int inner = d.addFolder("OLD", folder);
    d.add({"INNER", "Bin", 0x01, testimage::fileContent("INNER", 700), 0x3000, 0x3000}, inner);
    d.add({"LOCKED", "", 0x02, testimage::fileContent("LOCKED", 10), 0, 0, 0x41}, folder);
    // Past cluster 128 where the disk has them.
    while (d.clusters > 128 && d.isFree(128)) d.add({"FILLER", "", 0x02, Bytes(16 * 256, 0x77)});
    if (d.clusters > 128) d.add({"HIGH", "Bin", 0x01, testimage::fileContent("HIGH", 5000), 0x8000, 0x8000});
    ASSERT_TRUE(read(d.disk()));
    EXPECT_EQ(listing().system, "Hu-BASIC");
    EXPECT_EQ(listing().variant, GetParam());
    EXPECT_EQ(kinds(), "");
    for (const Case& c : cases) {
        const std::string path = std::string(c.name) + (c.ext[0] != '\0' ? "." + std::string(c.ext) : "");
        SCOPED_TRACE(path);
        const DiskFile* f = file(path);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->size, c.bytes);
        EXPECT_EQ(f->type, c.type);
        EXPECT_EQ(f->attributes, c.attributes);
        EXPECT_TRUE(f->whole());
        EXPECT_EQ(bytesOf(path), testimage::fileContent(c.name, c.bytes));
    }
    const DiskFile* one = file("ONE.Bin");
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->hasAddresses);
    EXPECT_EQ(one->load, 0xC000);
    EXPECT_EQ(one->exec, 0xC003);
    EXPECT_EQ(bytesOf("GAMES/OLD/INNER.Bin"), testimage::fileContent("INNER", 700));
    ASSERT_NE(file("GAMES/LOCKED"), nullptr);
    EXPECT_EQ(file("GAMES/LOCKED")->attributes, "password 0x41") << "said, and listed all the same";
    if (d.clusters > 128) {
        const DiskFile* high = file("HIGH.Bin");
        ASSERT_NE(high, nullptr);
        // Fails if the fillers left HIGH a place in the lower half, where the split of the table
        // would go untested.
        EXPECT_GE(high->firstCluster, 128);
        EXPECT_EQ(bytesOf("HIGH.Bin"), testimage::fileContent("HIGH", 5000));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HuBasic, ::testing::ValuesIn(kKinds));

class HuBasicFixture : public FsTest {};

// An ASCII file whose size field is 0 is its chain, up to its 0x1A when asked.
TEST_F(HuBasicFixture, AnAsciiFileOfSizeZeroIsItsChain) {
    HuDisk d("2D");
    Bytes text = testimage::bytesOf("10 PRINT\r\n\x1A");
    d.add({"TEXT", "Asc", 0x04, text, 0, 0, 0x20, true});
    ASSERT_TRUE(read(d.disk()));
    const DiskFile* f = file("TEXT.Asc");
    ASSERT_NE(f, nullptr);
    // The text is 11 bytes, but with no size to go by, the one sector in use counts whole.
    EXPECT_EQ(f->size, 256u);
    EXPECT_EQ(bytesOf("TEXT.Asc", 0, true), Bytes(text.begin(), text.end() - 1));
}

TEST_F(HuBasicFixture, EachFaultOfTheTablesIsNamed) {
    struct Case {
        const char* what;
        std::function<void(HuDisk&, int first)> spoil;
        const char* kinds;
    };
    // BIG is three clusters, 12,288 bytes, and its entry still says so when a link breaks: the
    // loop leaves two clusters, 8,192 bytes, hence size-beyond-chain beside the broken chain.
    // Bytes 0x12 and 0x13 are the size, low byte first, so 0x40 in the second makes 0x4000 =
    // 16,384.
    const Case cases[] = {
        {"a loop", [](HuDisk& d, int first) { d.setNext(first + 1, first); },
         "chain-loops size-beyond-chain lost-clusters file-not-whole"},
        {"a cluster past the disk", [](HuDisk& d, int first) { d.setNext(first, 0x7F); },
         "chain-leaves-disk size-beyond-chain lost-clusters file-not-whole"},
        {"into a free cluster", [](HuDisk& d, int first) { d.setNext(first, 70); },
         "chain-ends-early size-beyond-chain lost-clusters file-not-whole"},
        {"an entry past the disk", [](HuDisk& d, int) { d.entry(-1, 0, 0x1E) = 0x7E; },
         "entry-outside lost-clusters file-not-whole"},
        {"a size beyond the chain", [](HuDisk& d, int) { d.entry(-1, 0, 0x13) = 0x40; },
         "size-beyond-chain file-not-whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HuDisk d("2D");
        const int first = d.add({"BIG", "Bin", 0x01, Bytes(3 * 16 * 256, 0x11)});
        d.add({"SMALL", "Bin", 0x01, Bytes(10, 0x22)});
        c.spoil(d, first);
        ASSERT_TRUE(read(d.disk()));
        EXPECT_EQ(kinds(), c.kinds);
        ASSERT_NE(file("SMALL.Bin"), nullptr);
        EXPECT_TRUE(file("SMALL.Bin")->whole());
    }
}

// Every entry of the directory on one loop through every cluster: the work
// stays within five times the listing of a sound full disk.
TEST_F(HuBasicFixture, LoopsThroughEveryClusterStayBounded) {
    HuDisk full("2HD");
    // A size field is 16 bits: files of 15 clusters fill the disk.
    for (int i = 0; i < 16; ++i) full.add({"PART" + std::to_string(i), "", 0x01, Bytes(15 * 16 * 256, 0x33)});
    ASSERT_TRUE(read(full.disk()));
    EXPECT_EQ(kinds(), "");
    const long sound = listing().sectorsAsked;
    HuDisk loop("2HD");
    // 3 leads to 4 and so on, and 249 back to 3: a ring of 247 clusters with no end.
    for (int c = 3; c < 250; ++c) loop.setNext(c, c == 249 ? 3 : c + 1);
    for (int e = 0; e < 128; ++e) {
        loop.entry(-1, e, 0) = 0x01;
        // Thirteen bytes of name, then three blanks of extension. The letters repeat after 26
        // entries, so the files are counted below and not looked up by path.
        for (int i = 1; i < 0x11; ++i) loop.entry(-1, e, i) = static_cast<std::uint8_t>(i < 14 ? 'A' + e % 26 : ' ');
        loop.entry(-1, e, 0x11) = 0x20;
        loop.entry(-1, e, 0x12) = 0xFF;
        loop.entry(-1, e, 0x13) = 0xFF;
        // The start cluster is split after seven bits: 3 + 124 = 127 gives 0x7F and 0, while 3 +
        // 125 = 128 gives 0 and 1.
        loop.entry(-1, e, 0x1E) = static_cast<std::uint8_t>((3 + e) & 0x7F);
        loop.entry(-1, e, 0x1F) = static_cast<std::uint8_t>((3 + e) >> 7);
    }
    ASSERT_TRUE(read(loop.disk()));
    EXPECT_EQ(listing().files.size(), 128u);
    EXPECT_NE(kinds().find("chain-loops"), std::string::npos);
    EXPECT_LE(listing().sectorsAsked, 5 * sound) << "sound " << sound;
}

TEST_F(HuBasicFixture, DeletedEntriesAndTheEndOfTheDirectory) {
    HuDisk d("2D");
    d.add({"GONE", "", 0x01, Bytes(10, 1)});
    d.add({"KEPT", "", 0x01, Bytes(10, 2)});
    d.entry(-1, 0, 0) = 0x00;
    ASSERT_TRUE(read(d.disk()));
    ASSERT_EQ(listing().files.size(), 2u);
    EXPECT_TRUE(listing().files[0].deleted);
    EXPECT_EQ(listing().liveFiles(), 1);
}

TEST_F(HuBasicFixture, OtherSystemsDisksAreNotTakenForIt) {
    testimage::N88Disk n88("2D");
    n88.add({"PROG", "", 0x01, Bytes(10, 1)});
    ASSERT_TRUE(read(n88.disk()));
    EXPECT_EQ(listing().system, "N88-BASIC");
    EXPECT_TRUE(listing().alsoClaimed.empty());
    EXPECT_FALSE(read(testimage::formattedDisk('A')));
    EXPECT_TRUE(read(testimage::formattedDisk('A'), &huBasicFormat()));
    EXPECT_EQ(listing().system, "Hu-BASIC");
}

// A disk another project's tests keep: its two files, as that disk holds them.
TEST_F(HuBasicFixture, TheRealDiskOfAnotherProjectsTests) {
    const std::filesystem::path image = std::filesystem::path(D88CUT_REAL_IMAGES_DIR) / "HuBASIC_Format_2D.d88";
    if (!std::filesystem::exists(image)) {
        // A build that requires the real images fails here; any other skips the test.
        if (D88CUT_REQUIRE_REAL_IMAGES) FAIL() << image << " is missing";
        GTEST_SKIP() << "the real images are not beside the project";
    }
    const Bytes bytes = testimage::readFile(image);
    // The fixture's read() takes a built disk, so this test makes its own reader. bytes is
    // declared before it and so outlives it.
    std::unique_ptr<D88Image> reader = std::make_unique<D88Image>();
    ASSERT_TRUE(reader->openSource(memorySource(bytes.data(), bytes.size())));
    ASSERT_TRUE(reader->selectDisk(0));
    FileSystemListing l;
    ASSERT_TRUE(readFileSystem(*reader, nullptr, l));
    EXPECT_EQ(l.system, "Hu-BASIC");
    ASSERT_EQ(l.files.size(), 2u);
    EXPECT_EQ(l.files[0].path, "StopTheClock.Bas");
    EXPECT_EQ(l.files[0].size, 1346u);
    EXPECT_EQ(l.files[1].path, "StopTheClock.Asc");
    EXPECT_TRUE(l.files[0].whole() && l.files[1].whole());
    // The BASIC file is the first 1,346 bytes of cluster 2 (C 1, H 0, R 1 on).
    const Bytes got = fileBytes(*reader, l, l.files[0], 0, false);
    ASSERT_EQ(got.size(), 1346u);
    std::uint8_t first[256];
    // Track 2 is C 1 H 0, with two heads to the cylinder. Cluster 2 begins there because clusters
    // 0 and 1, of 16 sectors each, fill the two tracks before it. The size code 1 means 256 bytes.
    ASSERT_EQ(reader->readSector(2, 1, 0, 1, 1, first, 256), 256);
    EXPECT_TRUE(std::equal(first, first + 256, got.begin()));
}

}  // namespace
