/*
 * Checks the FAT12 reader against mdir and mcopy, so that the expected paths and bytes come from
 * other tools than the reader itself. A raw image, sound or patched byte by byte, becomes a disk
 * through fatDisk, goes through read(), and is judged by its paths, its bytes and the names of its
 * anomalies. Every read() fills the same listing again, so a pointer from file() serves only until
 * the next one. Faults in FAT12 tables are planted on the PC-98 disk, by offsets that fit its
 * layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "diskfs/systems.h"
#include "tests/diskfs/fs_fixture.h"
#include "tests/support/fat_fixtures.h"
#include "tests/support/fs_images.h"

using testimage::Bytes;

namespace {

using testimage::FatKind;

// A macro and not a function, since GTEST_SKIP returns from the function it stands in: inside a
// helper, the test would run on.
#define D88CUT_NEEDS_FAT_FIXTURES()       \
    if (testimage::fatFixtures().empty()) \
    GTEST_SKIP() << "needs the FAT12 disks that mkfs.fat and mtools make at build time (dosfstools, mtools)"

class Fat12 : public FsTest, public ::testing::WithParamInterface<FatKind> {
protected:
    // The paths of the listing, folders ending in '/'.
    std::set<std::string> paths() const {
        std::set<std::string> out;
        for (const DiskFile& f : listing().files) {
            // The slash keeps a folder apart from a file of the same name, and the set leaves the
            // order of the two listings out of the comparison.
            if (!f.deleted) out.insert(f.path + (f.folder ? "/" : ""));
        }
        return out;
    }
    // Every file listed, against mcopy's bytes.
    void expectEveryFileAsMcopyGivesIt(const FatKind& kind) {
        for (const DiskFile& f : listing().files) {
            if (f.deleted || f.folder) continue;
            SCOPED_TRACE(f.path);
            EXPECT_TRUE(f.whole());
            EXPECT_EQ(bytesOf(f.path), testimage::mcopyBytes(kind, f.path));
        }
    }
};

TEST_P(Fat12, ListsWhatMdirListsAndGivesWhatMcopyGives) {
    D88CUT_NEEDS_FAT_FIXTURES();
    const FatKind& kind = GetParam();
    ASSERT_TRUE(read(testimage::fatDisk(kind, kind.fixture)));
    EXPECT_EQ(listing().system, "FAT12");
    EXPECT_EQ(listing().variant, kind.variant);
    EXPECT_EQ(kinds(), "");
    EXPECT_EQ(paths(), testimage::mdirPaths(kind));
    expectEveryFileAsMcopyGivesIt(kind);
}

// Early disks have no BPB: the geometry and the media byte name the layout.
TEST_P(Fat12, WithoutABpbTheTemplateOfTheGeometryServes) {
    D88CUT_NEEDS_FAT_FIXTURES();
    const FatKind& kind = GetParam();
    Bytes raw = testimage::fatRaw(kind.fixture);
    // Bytes 3 to 0x3D hold the OEM name, the BPB and its extension; the jump before them and the
    // boot code after them stay.
    std::fill(raw.begin() + 3, raw.begin() + 0x3E, 0x00);
    ASSERT_TRUE(read(testimage::fatDisk(kind, raw)));
    EXPECT_EQ(listing().variant, kind.variant);
    EXPECT_EQ(paths(), testimage::mdirPaths(kind));
    expectEveryFileAsMcopyGivesIt(kind);
    // A BPB of huge values is no BPB either.
    std::fill(raw.begin() + 0x0B, raw.begin() + 0x24, 0xFF);
    // Only 0x0B to 0x23 turn to 0xFF, so each 16-bit field there reads 65,535: a check for zero
    // alone would let this BPB through.
    ASSERT_TRUE(read(testimage::fatDisk(kind, raw)));
    EXPECT_EQ(paths(), testimage::mdirPaths(kind));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Fat12, ::testing::ValuesIn(testimage::kFatKinds),
                         [](const ::testing::TestParamInfo<FatKind>& param) {
                             std::string name;
                             for (const char ch : std::string(param.param.variant)) {
                                 // GoogleTest takes only letters, digits and underscores in these
                                 // names, and no name twice. The cast is needed because isalnum is
                                 // undefined for a negative char.
                                 if (std::isalnum(static_cast<unsigned char>(ch)) != 0) name += ch;
                             }
                             return name;
                         });

class Fat12Faults : public Fat12 {};

// Where a file's sector lies, by the listing of a sound image (whose bytes
// mcopy's confirm).
TEST_F(Fat12Faults, DamagePlantedOnAFilesSectorNamesThatFile) {
    D88CUT_NEEDS_FAT_FIXTURES();
    const FatKind& pc98 = testimage::pc98Fat();
    ASSERT_TRUE(read(testimage::fatDisk(pc98, pc98.fixture)));
    const DiskFile* big = file("BIG.BIN");
    ASSERT_NE(big, nullptr);
    ASSERT_GE(big->pieces.size(), 3u);
    const SectorRef at = big->pieces[2].sector;
    testimage::Disk disk = testimage::fatDisk(pc98, pc98.fixture);
    disk.record(at.track, at.r)->status = 0xB0;
    ASSERT_TRUE(read(disk));
    EXPECT_EQ(kinds(), "file-not-whole");
    ASSERT_EQ(listing().anomalies.size(), 1u);
    // Piece 2 is the only one hurt, so it is both the first bad sector and the single CRC error of
    // the nine.
    EXPECT_EQ(listing().anomalies[0].particulars,
              "BIG.BIN: first bad sector C " + std::to_string(at.c) + " H " + std::to_string(at.h) + " R " +
                  std::to_string(at.r) + " (CRC error); 1 with CRC errors, 0 missing, 0 short, of 9 sectors");
    EXPECT_EQ(listing().filesNotWhole(), 1);
}

TEST_F(Fat12Faults, ALoopingChainAFolderThatHoldsItsParentAndFoldersTooDeepAreBounded) {
    D88CUT_NEEDS_FAT_FIXTURES();
    const FatKind& pc98 = testimage::pc98Fat();
    Bytes raw = testimage::fatRaw("pc98-deep");
    ASSERT_TRUE(read(testimage::fatDisk(pc98, raw)));
    // The folders past the bound are not read: their clusters are no file's.
    EXPECT_EQ(kinds(), "listing-bound lost-clusters");
    const long soundWork = listing().sectorsAsked;
    const DiskFile* big = file("BIG.BIN");
    const DiskFile* deep = file("SUB/DEEP");
    const DiskFile* sub = file("SUB");
    ASSERT_TRUE(big != nullptr && deep != nullptr && sub != nullptr);
    // BIG.BIN's second cluster leads back to its first, in both FATs.
    const long second = big->firstCluster + 1;
    for (int copy = 0; copy < 2; ++copy) {
        // The FATs follow one reserved sector of 1,024 bytes and take two sectors each: copy 0 is
        // at 1,024, copy 1 at 3,072. Both are patched, or the copies would differ and bring an
        // anomaly of their own.
        const std::size_t fat = 1024 + static_cast<std::size_t>(copy) * 2 * 1024;
        const std::size_t at = fat + static_cast<std::size_t>(second + second / 2);
        const auto first = static_cast<unsigned>(big->firstCluster);
        // Entry n starts at byte n + n / 2 and shares a byte with its neighbour, whose four bits
        // are kept. With first 4, entry 5 is at byte 7: the low digit goes in the upper half of
        // byte 7, the rest in byte 8. With first 5, entry 6 takes byte 9 and the lower half of
        // byte 10.
        if (second % 2 == 0) {
            raw[at] = static_cast<std::uint8_t>(first);
            raw[at + 1] = static_cast<std::uint8_t>((raw[at + 1] & 0xF0) | (first >> 8));
        } else {
            raw[at] = static_cast<std::uint8_t>((raw[at] & 0x0F) | (first & 0x0F) << 4);
            raw[at + 1] = static_cast<std::uint8_t>(first >> 4);
        }
    }
    // DEEP's entry (in SUB's first cluster) names SUB's cluster.
    const std::size_t subAt = static_cast<std::size_t>(sub->pieces[0].sector.c * 16 + sub->pieces[0].sector.h * 8 +
                                                       sub->pieces[0].sector.r - 1) *
                              1024;
    // Two heads of eight sectors make C 0 H 1 R 4 sector 0 + 8 + 3 = 11, at byte 11,264. The loop
    // goes over the 32 entries of that one sector.
    for (std::size_t e = subAt; e < subAt + 1024; e += 32) {
        if (std::equal(raw.begin() + static_cast<std::ptrdiff_t>(e), raw.begin() + static_cast<std::ptrdiff_t>(e) + 4,
                       "DEEP")) {
            raw[e + 26] = static_cast<std::uint8_t>(sub->firstCluster);
            raw[e + 27] = static_cast<std::uint8_t>(sub->firstCluster >> 8);
        }
    }
    ASSERT_TRUE(read(testimage::fatDisk(pc98, raw)));
    // listing-bound and lost-clusters were there before the patches. The loop cuts BIG.BIN shorter
    // than its size, and DEEP now shares SUB's cluster.
    EXPECT_EQ(kinds(), "chain-loops size-beyond-chain cluster-shared listing-bound lost-clusters file-not-whole");
    EXPECT_FALSE(file("BIG.BIN")->whole());
    EXPECT_EQ(file("SUB/DEEP/INNER.TXT"), nullptr);
    EXPECT_LE(listing().sectorsAsked, 5 * soundWork);
}

TEST_F(Fat12Faults, DeletedEntriesKeepTheirNameButTheFirstByte) {
    D88CUT_NEEDS_FAT_FIXTURES();
    ASSERT_TRUE(read(testimage::fatDisk(testimage::pc98Fat(), "pc98-deleted")));
    EXPECT_EQ(file("BIG.BIN"), nullptr);
    const auto gone =
        std::find_if(listing().files.begin(), listing().files.end(), [](const DiskFile& f) { return f.deleted; });
    ASSERT_NE(gone, listing().files.end());
    EXPECT_EQ(gone->name, "?IG.BIN");
}

// A name whose first byte is 0xE5 is stored with 0x05 in its place, so that
// it is not taken for a deleted entry.
TEST_F(Fat12Faults, ALeading05StandsForE5) {
    D88CUT_NEEDS_FAT_FIXTURES();
    Bytes raw = testimage::fatRaw("pc98-2hd");
    // One reserved sector and two FATs of two sectors come first, so the root starts at byte
    // 5,120; its 192 entries of 32 bytes end at 11,264.
    const std::size_t root = (1 + 2 * 2) * 1024;
    bool planted = false;
    for (std::size_t e = root; e < root + 192 * 32 && !planted; e += 32) {
        if (std::equal(raw.begin() + static_cast<std::ptrdiff_t>(e), raw.begin() + static_cast<std::ptrdiff_t>(e) + 8,
                       "BIG     ")) {
            raw[e] = 0x05;
            planted = true;
        }
    }
    ASSERT_TRUE(planted);
    ASSERT_TRUE(read(testimage::fatDisk(testimage::pc98Fat(), raw)));
    const auto found = std::find_if(listing().files.begin(), listing().files.end(),
                                    [](const DiskFile& f) { return f.rawName == "\xE5IG.BIN"; });
    ASSERT_NE(found, listing().files.end());
    EXPECT_FALSE(found->deleted);
    EXPECT_EQ(found->size, 9000u);
}

// What the fuzzer found: FAT12 named for a disk it finds no layout on (an
// N88-BASIC disk, a disk of no tracks), and a first sector whose size code
// no sector can have.
TEST_F(Fat12Faults, NamedForADiskOfNoLayoutItListsNothingAndStandsFirm) {
    testimage::N88Disk n88("2D");
    n88.add({"PROG", "", 0x01, Bytes(10, 1)});
    EXPECT_TRUE(read(n88.disk(), &fat12Format()));
    EXPECT_EQ(listing().system, "FAT12");
    testimage::Disk empty;
    // The result is left unchecked here and in the last read: what counts is that the call
    // returns.
    read(empty, &fat12Format());
    testimage::Disk odd = testimage::formattedDisk('A');
    // A size code n means 128 shifted left by n, and a shift by 229 is undefined in C++.
    odd.record(0, 1)->n = 229;
    EXPECT_FALSE(read(odd));
    read(odd, &fat12Format());
}

TEST_F(Fat12Faults, ACopyOfTheFatThatDisagreesIsNamed) {
    D88CUT_NEEDS_FAT_FIXTURES();
    Bytes raw = testimage::fatRaw("pc98-2hd");
    // Byte 3,172 is in the second FAT, which starts at 3,072. An XOR with a value other than 0
    // changes the byte whatever it held.
    raw[3 * 1024 + 100] ^= 0x5A;
    ASSERT_TRUE(read(testimage::fatDisk(testimage::pc98Fat(), raw)));
    EXPECT_EQ(kinds(), "fat-copies-differ");
}

}  // namespace
