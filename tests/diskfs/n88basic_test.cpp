/*
 * Writes N88-BASIC disks with N88Disk, reads them back and compares the listing, the bytes and the
 * anomalies. Files are added first and the damage comes after, since add() gives out the clusters
 * that the later steps aim at. Wrong tables are made in the builder, before disk(); damaged
 * sectors and false IDs are made in the Disk it returns. Sizes are expected in whole sectors, with
 * zeros after the data. The last tests read disks of no system, which get a listing only when the
 * format is named.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "diskfs/systems.h"
#include "tests/diskfs/fs_fixture.h"
#include "tests/support/fs_images.h"

using testimage::Bytes;
using testimage::N88Disk;

namespace {

const char* const kKinds[] = {"1D", "2D", "2DD", "2HD"};

class N88Basic : public FsTest, public ::testing::WithParamInterface<const char*> {};

// Files of every length that matters against the cluster: one byte, one
// sector, a cluster less a sector, a cluster, a cluster and a sector, three
// clusters and a bit; each of the three types and the attribute bits.
TEST_P(N88Basic, ListsEveryFileWithItsSizeTypeAndBytes) {
    N88Disk d(GetParam());
    const std::size_t cluster = static_cast<std::size_t>(d.sectorsPerCluster) * 256;
    // bytes is what is written and sectors what the reader must report, since a size comes back
    // only in whole sectors.
    struct Case {
        const char* name;
        const char* ext;
        std::uint8_t attribute;
        std::size_t bytes;
        std::size_t sectors;
        const char* type;
        const char* attributes;
    };
    // With 8 sectors to the cluster, the last row has 3 * 2,048 + 700 = 6,844 bytes: 24 sectors,
    // and 3 more for the 700. The attribute byte is a type with flags on top: 0x21 is 0x01,
    // machine, with 0x20, encrypted.
    const Case cases[] = {
        {"ONE", "", 0x80, 1, 1, "BASIC", ""},
        {"SECTOR", "BAS", 0x90, 256, 1, "BASIC", "write-protected"},
        {"ALMOST", "", 0x00, cluster - 256, static_cast<std::size_t>(d.sectorsPerCluster) - 1, "ASCII", ""},
        {"CLUSTR", "DAT", 0x01, cluster, static_cast<std::size_t>(d.sectorsPerCluster), "machine", ""},
        {"OVER", "", 0x21, cluster + 1, static_cast<std::size_t>(d.sectorsPerCluster) + 1, "machine", "encrypted"},
        {"\xB6\xC5", "\xC3", 0xC0, 3 * cluster + 700, 3 * static_cast<std::size_t>(d.sectorsPerCluster) + 3, "BASIC",
         "read-after-write"},
    };
    for (const Case& c : cases) {
        d.add({c.name, c.ext, c.attribute, testimage::fileContent(c.name, c.bytes)});
    }
    ASSERT_TRUE(read(d.disk()));
    EXPECT_EQ(listing().system, "N88-BASIC");
    EXPECT_EQ(listing().variant, GetParam());
    EXPECT_EQ(kinds(), "");
    ASSERT_EQ(listing().files.size(), std::size(cases));
    for (const Case& c : cases) {
        const std::string raw = std::string(c.name) + (c.ext[0] != '\0' ? "." + std::string(c.ext) : "");
        SCOPED_TRACE(raw);
        const DiskFile* f = nullptr;
        for (const DiskFile& each : listing().files) {
            if (each.rawName == raw) f = &each;
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->size, c.sectors * 256);
        EXPECT_EQ(f->type, c.type);
        EXPECT_EQ(f->attributes, c.attributes);
        EXPECT_TRUE(f->whole());
        Bytes want = testimage::fileContent(c.name, c.bytes);
        want.resize(c.sectors * 256, 0x00);
        EXPECT_EQ(bytesOf(f->path), want);
    }
    // Half-width kana, as JIS X 0201 has them.
    EXPECT_NE(file("\xEF\xBD\xB6\xEF\xBE\x85.\xEF\xBE\x83"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, N88Basic, ::testing::ValuesIn(kKinds));

class N88BasicFixture : public FsTest {};

TEST_F(N88BasicFixture, AMachineLanguageFileGivesItsAddressesAndAnAsciiFileEndsAtItsEofOnlyWhenAsked) {
    N88Disk d("2D");
    // Two addresses, low byte first, head the file: 0x00 0xC0 is the load address 0xC000, and 0x10
    // 0xC0 the end 0xC010.
    Bytes code = {0x00, 0xC0, 0x10, 0xC0, 0xC9};
    d.add({"PROG", "", 0x01, code});
    Bytes text = {'1', '0', ' ', 'E', 'N', 'D', '\r', '\n', 0x1A, 'x'};
    d.add({"TEXT", "", 0x00, text});
    ASSERT_TRUE(read(d.disk()));
    const DiskFile* prog = file("PROG");
    ASSERT_NE(prog, nullptr);
    EXPECT_TRUE(prog->hasAddresses);
    EXPECT_EQ(prog->load, 0xC000);
    EXPECT_EQ(prog->end, 0xC010);
    // Eight bytes stand before the 0x1A, which is itself left out; without the flag the next line
    // gets the whole sector.
    EXPECT_EQ(bytesOf("TEXT", 0, true), Bytes(text.begin(), text.begin() + 8));
    EXPECT_EQ(bytesOf("TEXT").size(), 256u);
}

// Each fault of the tables, made on a sound disk of two files: the anomaly
// it is named by, and the file it spoils.
TEST_F(N88BasicFixture, EachFaultOfTheTablesIsNamed) {
    struct Case {
        const char* what;
        std::function<void(N88Disk&, int first, int second)> spoil;
        const char* kinds;
        // False only where FIRST's own chain is cut; a fault planted on SECOND or elsewhere must
        // leave FIRST whole.
        bool firstWhole;
    };
    // FIRST holds three clusters from first on. fat() changes one copy of the FAT, as the first
    // case wants; setFat keeps the copies alike, so that the others name only their own fault.
    // 0xA5 is 165, past the last cluster, 159. A link broken in the first cluster loses the two
    // after it.
    const Case cases[] = {
        {"copies differ", [](N88Disk& d, int, int) { d.fat(1, 100) = 0x05; }, "fat-copies-differ", true},
        {"a loop", [](N88Disk& d, int first, int) { d.setFat(first + 1, static_cast<std::uint8_t>(first)); },
         "chain-loops lost-clusters file-not-whole", false},
        {"a cluster past the disk", [](N88Disk& d, int first, int) { d.setFat(first, 0xA5); },
         "chain-leaves-disk lost-clusters file-not-whole", false},
        {"into the system track",
         [](N88Disk& d, int first, int) { d.setFat(first, static_cast<std::uint8_t>(d.reserved.back())); },
         "chain-leaves-disk lost-clusters file-not-whole", false},
        {"into a free cluster", [](N88Disk& d, int first, int) { d.setFat(first, 150); },
         "chain-ends-early lost-clusters file-not-whole", false},
        {"two files on one cluster",
         [](N88Disk& d, int first, int second) {
             // SECOND now starts on FIRST's second cluster. FIRST, listed before it, stays whole;
             // SECOND is the file not whole, and the cluster it had is lost.
             d.entry(1, 10) = static_cast<std::uint8_t>(first + 1);
             (void)second;
         },
         "cluster-shared lost-clusters file-not-whole", true},
        {"an entry past the disk", [](N88Disk& d, int, int) { d.entry(1, 10) = 200; },
         "entry-outside lost-clusters file-not-whole", true},
        {"an entry on a free cluster", [](N88Disk& d, int, int) { d.entry(1, 10) = 140; },
         "entry-outside lost-clusters file-not-whole", true},
        {"clusters no file holds", [](N88Disk& d, int, int) { d.setFat(130, 0xC1); }, "lost-clusters", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        N88Disk d("2D");
        const int first = d.add({"FIRST", "", 0x80, Bytes(3 * 2048, 0x11)});
        const int second = d.add({"SECOND", "", 0x80, Bytes(100, 0x22)});
        c.spoil(d, first, second);
        ASSERT_TRUE(read(d.disk()));
        EXPECT_EQ(kinds(), c.kinds);
        ASSERT_NE(file("FIRST"), nullptr);
        EXPECT_EQ(file("FIRST")->whole(), c.firstWhole);
    }
}

// Hostile tables: one chain through every cluster, and every entry of the
// directory on one loop through all of them. The work stays within five times
// the listing of a sound full disk.
TEST_F(N88BasicFixture, ChainsThroughEveryClusterAndLoopsStayBounded) {
    N88Disk full("2D");
    // 158 clusters are all 160 less 74 and 75, which the ring below passes over too.
    full.add({"ALL", "", 0x80, Bytes(158 * 8 * 256, 0x33)});
    ASSERT_TRUE(read(full.disk()));
    EXPECT_EQ(kinds(), "");
    ASSERT_NE(file("ALL"), nullptr);
    EXPECT_EQ(file("ALL")->size, 158u * 8 * 256);
    const long sound = listing().sectorsAsked;

    N88Disk loop("2D");
    for (int c = 0; c < 160; ++c) {
        // Each cluster leads to the next, 73 jumps to 76 over the two left out, and 159 leads back
        // to 0: one ring of 158.
        if (c != 74 && c != 75) loop.setFat(c, static_cast<std::uint8_t>(c == 73 ? 76 : c == 159 ? 0 : c + 1));
    }
    for (int e = 0; e < 12 * 16; ++e) {
        loop.entry(e, 0) = static_cast<std::uint8_t>('A' + e % 26);
        for (int i = 1; i < 9; ++i) loop.entry(e, i) = ' ';
        loop.entry(e, 9) = 0x80;
        // The starts run from 0 to 149 and then from 0 again, so entries 150 to 191 begin on the
        // same clusters as entries 0 to 41.
        loop.entry(e, 10) = static_cast<std::uint8_t>(e % 150);
    }
    ASSERT_TRUE(read(loop.disk()));
    EXPECT_EQ(listing().files.size(), 192u);
    EXPECT_NE(kinds().find("chain-loops"), std::string::npos);
    EXPECT_NE(kinds().find("cluster-shared"), std::string::npos);
    EXPECT_LE(listing().sectorsAsked, 5 * sound) << "sound " << sound;
}

TEST_F(N88BasicFixture, DeletedEntriesAreListedAsSuchAndTheListingEndsAtAnEntryNeverUsed) {
    N88Disk d("2D");
    d.add({"GONE", "", 0x80, Bytes(10, 1)});
    d.add({"KEPT", "", 0x80, Bytes(10, 2)});
    d.add({"AFTER", "", 0x80, Bytes(10, 3)});
    // A deleted entry has 0 for its first byte, and rawName is what remains: GONE gives ONE.
    d.entry(0, 0) = 0x00;
    d.entry(2, 0) = 0xFF;  // never used: nothing after it is an entry
    ASSERT_TRUE(read(d.disk()));
    ASSERT_EQ(listing().files.size(), 2u);
    EXPECT_TRUE(listing().files[0].deleted);
    EXPECT_EQ(listing().files[0].rawName, "ONE");
    EXPECT_EQ(listing().files[1].rawName, "KEPT");
    EXPECT_EQ(listing().liveFiles(), 1);
}

// Damage the dump recorded lands on the file whose sector it is: the first
// bad sector by C/H/R and the count of each state.
TEST_F(N88BasicFixture, TheDumpsDamageLandsOnTheFileItTouches) {
    N88Disk d("2D");
    d.add({"SOUND", "", 0x80, Bytes(256, 1)});
    const int hurt = d.add({"HURT", "", 0x80, Bytes(4 * 256, 2)});
    testimage::Disk disk = d.disk();
    int track = 0, c = 0, h = 0, r = 0;
    // place() turns a sector counted over the whole disk into its track and C/H/R. HURT's four
    // sectors lie in one cluster; the first is left sound, and each of the others gets a damage of
    // its own.
    d.place(d.sectorOf(hurt) + 1, track, c, h, r);
    disk.record(track, r)->status = 0xB0;
    d.place(d.sectorOf(hurt) + 2, track, c, h, r);
    disk.record(track, r)->data.resize(100);
    d.place(d.sectorOf(hurt) + 3, track, c, h, r);
    auto& records = disk.track(track)->records;
    // The records stand in the order of R, which starts at 1.
    records.erase(records.begin() + (r - 1));
    ASSERT_TRUE(read(disk));
    const DiskFile* f = file("HURT");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->whole());
    EXPECT_EQ(f->damaged, 1);
    EXPECT_EQ(f->shortSectors, 1);
    EXPECT_EQ(f->missing, 1);
    // firstBad counts the pieces from 0, so 1 is the second sector of the file.
    ASSERT_EQ(f->firstBad, 1);
    EXPECT_EQ(f->pieces[1].sector.state, SectorState::CrcError);
    EXPECT_TRUE(file("SOUND")->whole());
    EXPECT_EQ(kinds(), "file-not-whole");
    // What was read stays; what was not is the fill byte.
    const Bytes salvaged = bytesOf("HURT", 0xE5);
    ASSERT_EQ(salvaged.size(), 4u * 256);
    // A sector with a CRC error still gives its data. The short one begins at 512 and has 100
    // bytes, so 611 is the last byte read and 612 the first fill byte; the missing sector is fill
    // from 768 on.
    EXPECT_EQ(salvaged[256], 2);
    EXPECT_EQ(salvaged[512 + 99], 2);
    EXPECT_EQ(salvaged[512 + 100], 0xE5);
    EXPECT_EQ(salvaged[768], 0xE5);
}

TEST_F(N88BasicFixture, SectorsWhoseIdsNameTheWrongHeadAreFoundAndThatIsSaid) {
    N88Disk d("2D");
    d.add({"FILE", "", 0x80, testimage::fileContent("FILE", 5000)});
    testimage::Disk disk = d.disk();
    // The records stay on their own tracks and only their IDs are false, so the sectors of head 1
    // have to be found in spite of the H they carry.
    for (testimage::Track& t : disk.tracks) {
        for (testimage::Record& r : t.records) r.h = 0;  // every ID says head 0
    }
    ASSERT_TRUE(read(disk));
    EXPECT_EQ(listing().system, "N88-BASIC");
    const DiskFile* f = file("FILE");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->whole());
    EXPECT_GT(listing().headIgnored, 0);
    EXPECT_EQ(kinds(), "head-ignored");
    Bytes want = testimage::fileContent("FILE", 5000);
    want.resize(20 * 256, 0);
    EXPECT_EQ(bytesOf("FILE"), want);
}

TEST_F(N88BasicFixture, ADiskOfNoSystemIsUnknownUnlessASystemIsNamed) {
    testimage::Disk blank = testimage::formattedDisk('A');
    EXPECT_FALSE(read(blank));
    EXPECT_EQ(listing().system, "");
    // Every FAT byte the system's, as a disk of 0xFE: no file can be on it.
    N88Disk full("2D");
    std::fill(full.raw.begin(), full.raw.end(), 0xFE);
    EXPECT_FALSE(read(full.disk()));
    // The same blank disk is accepted once the format is named, and forced tells the caller that
    // it was.
    EXPECT_TRUE(read(blank, &n88BasicFormat()));
    EXPECT_EQ(listing().system, "N88-BASIC");
    EXPECT_TRUE(listing().forced);
}

TEST_F(N88BasicFixture, ADiskWithEverySectorMissingIsUnknownAfterAFewSearches) {
    testimage::Disk empty;
    empty.mediaType = 0x00;
    EXPECT_FALSE(read(empty));
    // Even with no tracks at all the named format succeeds, and gives an empty listing.
    EXPECT_TRUE(read(empty, &n88BasicFormat()));
    EXPECT_EQ(listing().files.size(), 0u);
}

}  // namespace
