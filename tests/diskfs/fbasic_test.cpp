/*
 * Writes F-BASIC disks in memory, reads them back with no format named, and compares the listing
 * with what was written. The builder's table and directory bytes can be changed between add() and
 * disk(), which is how the faults are planted. Sizes are expected in whole sectors of 256 bytes,
 * with 0xFF after the data, and not as the length put in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "diskfs/systems.h"
#include "tests/diskfs/fs_fixture.h"
#include "tests/support/fs_images.h"

using testimage::Bytes;
using testimage::FmDisk;

namespace {

// Each string is both the builder's argument and the variant the reader must report.
const char* const kKinds[] = {"2D", "2DD"};

class FBasic : public FsTest, public ::testing::WithParamInterface<const char*> {};

// Each type, the ASCII and random flags, and the lengths that matter
// against the cluster; a machine-language file's addresses from its header
// and its tail.
TEST_P(FBasic, ListsEveryFileWithItsTypeSizeAndBytes) {
    FmDisk d(GetParam());
    const std::size_t cluster = static_cast<std::size_t>(d.sectorsPerCluster) * 256;
    const Bytes code = testimage::fileContent("CODE", 700);
    // Holds the bytes and not a length, because a machine-language file is its code between a
    // header and a tail.
    struct Case {
        const char* name;
        std::uint8_t type, ascii, random;
        Bytes data;
        const char* shownType;
        const char* attributes;
    };
    const Case cases[] = {
        {"PROG", 0, 0x00, 0x00, testimage::fileContent("PROG", 1), "BASIC", ""},
        {"TEXT", 0, 0xFF, 0x00, testimage::fileContent("TEXT", 256), "ASCII", ""},
        {"TABLE", 1, 0xFF, 0xFF, testimage::fileContent("TABLE", cluster), "data", "ASCII,random access"},
        {"GAME", 2, 0x00, 0x00, FmDisk::machineFile(code, 0x1000, 0x1234), "machine", ""},
        {"\xB6\xC5", 0, 0x00, 0x00, testimage::fileContent("KANA", 3 * cluster + 1), "BASIC", ""},
    };
    for (const Case& c : cases) d.add({c.name, c.type, c.ascii, c.random, c.data});
    ASSERT_TRUE(read(d.disk()));
    EXPECT_EQ(listing().system, "F-BASIC");
    EXPECT_EQ(listing().variant, GetParam());
    EXPECT_EQ(kinds(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Found by the stored bytes, since the path has the kana turned into UTF-8.
        const DiskFile* f = nullptr;
        for (const DiskFile& each : listing().files) {
            if (each.rawName == c.name) f = &each;
        }
        ASSERT_NE(f, nullptr);
        // Rounds up: on a disk of 8 sectors to the cluster the kana file has 3 * 2,048 + 1 = 6,145
        // bytes, which take 25 sectors or 6,400 bytes, the last of them alone in a fourth cluster.
        const std::size_t sectors = (c.data.size() + 255) / 256;
        EXPECT_EQ(f->size, sectors * 256);
        EXPECT_EQ(f->type, c.shownType);
        EXPECT_EQ(f->attributes, c.attributes);
        EXPECT_TRUE(f->whole());
        Bytes want = c.data;
        want.resize(sectors * 256, 0xFF);
        EXPECT_EQ(bytesOf(f->path), want);
    }
    const DiskFile* game = file("GAME");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->hasAddresses);
    EXPECT_EQ(game->load, 0x1000);
    EXPECT_EQ(game->exec, 0x1234);
    EXPECT_NE(file("\xEF\xBD\xB6\xEF\xBE\x85"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FBasic, ::testing::ValuesIn(kKinds));

class FBasicFixture : public FsTest {};

TEST_F(FBasicFixture, EachFaultOfTheTablesIsNamed) {
    struct Case {
        const char* what;
        std::function<void(FmDisk&, int first)> spoil;
        const char* kinds;
    };
    // BIG holds three clusters in a row from first. The loop turns its second back to its first,
    // so the third is in no chain and is lost; a bad link in the first loses the other two. Byte
    // 0x0B of an entry is its start cluster, and a wrong one loses all three.
    const Case cases[] = {
        {"a loop", [](FmDisk& d, int first) { d.fat(first + 1) = static_cast<std::uint8_t>(first); },
         "chain-loops lost-clusters file-not-whole"},
        {"a cluster past the disk", [](FmDisk& d, int first) { d.fat(first) = 0xA0; },
         "chain-leaves-disk lost-clusters file-not-whole"},
        {"a system cluster", [](FmDisk& d, int first) { d.fat(first + 1) = 0xFE; },
         "chain-leaves-disk lost-clusters file-not-whole"},
        {"into a free cluster", [](FmDisk& d, int first) { d.fat(first) = 140; },
         "chain-ends-early lost-clusters file-not-whole"},
        {"an entry no file has", [](FmDisk& d, int) { d.entry(0, 0x0B) = 7; },
         "entry-outside lost-clusters file-not-whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FmDisk d("2D");
        const int first = d.add({"BIG", 0, 0, 0, Bytes(3 * 8 * 256, 0x11)});
        d.add({"SMALL", 0, 0, 0, Bytes(10, 0x22)});
        c.spoil(d, first);
        ASSERT_TRUE(read(d.disk()));
        EXPECT_EQ(kinds(), c.kinds);
        // SMALL shows that the fault stays with the file it was planted on.
        ASSERT_NE(file("SMALL"), nullptr);
        EXPECT_TRUE(file("SMALL")->whole());
    }
}

// All 29 sectors of the directory are read: an entry in the last of them
// is listed.
TEST_F(FBasicFixture, TheLastOfTheDirectorysTwentyNineSectorsIsRead) {
    FmDisk d("2D");
    d.add({"FIRST", 0, 0, 0, Bytes(10, 1)});
    d.add({"LAST", 0, 0, 0, Bytes(10, 2)});
    // The second entry moves to the last slot of C 1 H 1 R 16.
    for (int i = 0; i < 32; ++i) {
        // 29 sectors of 8 entries number the slots 0 to 231. Slot 1 becomes 0xFF, so the reader
        // must go on past an unused entry rather than stop there.
        d.entry(29 * 8 - 1, i) = d.entry(1, i);
        d.entry(1, i) = 0xFF;
    }
    ASSERT_TRUE(read(d.disk()));
    EXPECT_EQ(listing().liveFiles(), 2);
    EXPECT_EQ(bytesOf("LAST"), [] {
        Bytes b(10, 2);
        b.resize(256, 0xFF);
        return b;
    }());
}

TEST_F(FBasicFixture, DeletedEntriesAndOtherSystemsDisks) {
    FmDisk d("2D");
    d.add({"GONE", 0, 0, 0, Bytes(10, 1)});
    d.add({"KEPT", 0, 0, 0, Bytes(10, 2)});
    // A first byte of 0 deletes the entry; it is still listed, but not counted as live.
    d.entry(0, 0) = 0x00;
    ASSERT_TRUE(read(d.disk()));
    ASSERT_EQ(listing().files.size(), 2u);
    EXPECT_TRUE(listing().files[0].deleted);
    EXPECT_EQ(listing().liveFiles(), 1);
    // No format is named for this disk or the next, so the right system has to claim each.
    testimage::N88Disk n88("2D");
    n88.add({"PROG", "", 0x01, Bytes(10, 1)});
    ASSERT_TRUE(read(n88.disk()));
    EXPECT_EQ(listing().system, "N88-BASIC");
    testimage::HuDisk hu("2D");
    hu.add({"PROG", "", 0x01, Bytes(10, 1)});
    ASSERT_TRUE(read(hu.disk()));
    EXPECT_EQ(listing().system, "Hu-BASIC");
    EXPECT_TRUE(listing().alsoClaimed.empty());
}

}  // namespace
