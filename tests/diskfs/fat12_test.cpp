#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diskfs/systems.h"
#include "tests/diskfs/fs_fixture.h"
#include "tests/support/fs_images.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

using testimage::Bytes;

namespace {

// The kinds of disk FAT12 is found on, as mkfs.fat makes them.
struct Variant {
    const char* name;      // as the listing names it
    const char* mkfs;      // mkfs.fat's options
    int kib;
    int cylinders, heads, spt, sectorBytes;
    std::uint8_t media;    // the D88 header's
};
const Variant kVariants[] = {
    {"PC-98 2HD", "-S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8", 1232, 77, 2, 8, 1024, 0x20},
    {"2DD 640 KB", "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xFB -g 2/8", 640, 80, 2, 8, 512, 0x10},
    {"2DD 720 KB", "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xF9 -g 2/9", 720, 80, 2, 9, 512, 0x10},
    {"MSX 1DD 360 KB", "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xF8 -g 1/9", 360, 80, 1, 9, 512, 0x10},
    {"2HD 1.44 MB", "-S 512 -s 1 -f 2 -r 224 -R 1 -M 0xF0 -g 2/18", 1440, 80, 2, 18, 512, 0x20},
    {"2D 360 KB", "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xFD -g 2/9", 360, 40, 2, 9, 512, 0x00},
};

// A FAT12 image made by mkfs.fat, filled by mtools (names in code page 932)
// in a scratch folder, read back by mdir and mcopy.
class FatImage {
public:
    explicit FatImage(const Variant& v) : variant_(v) {
        dir_.write("mtoolsrc", bytesOf("mtools_skip_check=1\nDEFAULT_CODEPAGE=932\n"));
        shell("mkfs.fat -C -F 12 " + std::string(v.mkfs) + " img " + std::to_string(v.kib) + " > /dev/null");
    }
    // Runs a command in the folder, with mtools told of the image.
    std::string shell(const std::string& command) {
        const testimage::ProcessResult r = testimage::runProcess(
            "/bin/sh", {"sh", "-c", "MTOOLSRC=./mtoolsrc; export MTOOLSRC; " + command}, dir_.path());
        EXPECT_EQ(r.status, 0) << command << ": " << r.err;
        return r.out;
    }
    void put(const std::string& name, const Bytes& bytes, const std::string& folder = "") {
        dir_.write("put", bytes);
        shell("cp put '" + name + "' && mcopy -i img '" + name + "' '::" + folder + "' && rm '" + name + "'");
    }
    void folder(const std::string& path) { shell("mmd -i img '::" + path + "'"); }
    // Every path mdir lists, folders ending in '/'.
    std::set<std::string> mdirPaths() {
        std::set<std::string> paths;
        std::istringstream lines(shell("mdir -i img -/ -b ::"));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("::/", 0) == 0) paths.insert(line.substr(3));
        }
        return paths;
    }
    Bytes mcopyOut(const std::string& path) {
        shell("mcopy -n -i img '::" + path + "' out");
        Bytes bytes = testimage::readFile(dir_.path() / "out");
        std::filesystem::remove(dir_.path() / "out");
        return bytes;
    }
    Bytes raw() const { return testimage::readFile(dir_.path() / "img"); }
    testimage::Disk disk(const Bytes& raw) const {
        return testimage::sectorsAsDisk(raw, variant_.cylinders, variant_.heads, variant_.spt, variant_.sectorBytes,
                                        variant_.media);
    }
    testimage::Disk disk() const { return disk(raw()); }

    static Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

private:
    Variant variant_;
    testimage::ScratchDir dir_;
};

class Fat12 : public FsTest, public ::testing::WithParamInterface<Variant> {
protected:
    // The paths of the listing, folders ending in '/'.
    std::set<std::string> paths() const {
        std::set<std::string> out;
        for (const DiskFile& f : listing().files) {
            if (!f.deleted) out.insert(f.path + (f.folder ? "/" : ""));
        }
        return out;
    }
    // Every file listed, against mcopy's bytes.
    void expectEveryFileAsMcopyGivesIt(FatImage& image) {
        for (const DiskFile& f : listing().files) {
            if (f.deleted || f.folder) continue;
            SCOPED_TRACE(f.path);
            EXPECT_TRUE(f.whole());
            EXPECT_EQ(bytesOf(f.path), image.mcopyOut(f.path));
        }
    }
    // Files of the sizes that matter against a cluster, in folders, with long
    // names and half-width kana short names.
    static void fill(FatImage& image) {
        image.put("a.txt", FatImage::bytesOf("hello\r\n"));
        image.put("EMPTY.DAT", {});
        image.put("BIG.BIN", testimage::fileContent("BIG", 9000));
        image.put("\xEF\xBD\xB1\xEF\xBD\xB2.TXT", testimage::fileContent("KANA", 1024));
        image.put("Long file name.text", testimage::fileContent("LONG", 513));
        image.folder("SUB");
        image.folder("SUB/DEEP");
        image.put("INNER.TXT", testimage::fileContent("INNER", 2048), "SUB/DEEP/");
        image.put("\xEF\xBD\xB6\xEF\xBE\x85.DAT", testimage::fileContent("KANA2", 300), "SUB/");
    }
};

TEST_P(Fat12, ListsWhatMdirListsAndGivesWhatMcopyGives) {
    const Variant& v = GetParam();
    FatImage image(v);
    fill(image);
    ASSERT_TRUE(read(image.disk()));
    EXPECT_EQ(listing().system, "FAT12");
    EXPECT_EQ(listing().variant, v.name);
    EXPECT_EQ(kinds(), "");
    EXPECT_EQ(paths(), image.mdirPaths());
    expectEveryFileAsMcopyGivesIt(image);
}

// Early disks have no BPB: the geometry and the media byte name the layout.
TEST_P(Fat12, WithoutABpbTheTemplateOfTheGeometryServes) {
    const Variant& v = GetParam();
    FatImage image(v);
    fill(image);
    Bytes raw = image.raw();
    std::fill(raw.begin() + 3, raw.begin() + 0x3E, 0x00);
    ASSERT_TRUE(read(image.disk(raw)));
    EXPECT_EQ(listing().variant, v.name);
    EXPECT_EQ(paths(), image.mdirPaths());
    expectEveryFileAsMcopyGivesIt(image);
    // A BPB of huge values is no BPB either.
    std::fill(raw.begin() + 0x0B, raw.begin() + 0x24, 0xFF);
    ASSERT_TRUE(read(image.disk(raw)));
    EXPECT_EQ(paths(), image.mdirPaths());
}

INSTANTIATE_TEST_SUITE_P(Variants, Fat12, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& param) {
                             std::string name;
                             for (const char ch : std::string(param.param.name)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch)) != 0) name += ch;
                             }
                             return name;
                         });

class Fat12Faults : public Fat12 {};

const Variant& pc98() { return kVariants[0]; }

// Where a file's sector lies, by the listing of a sound image (whose bytes
// mcopy's confirm).
TEST_F(Fat12Faults, DamagePlantedOnAFilesSectorNamesThatFile) {
    FatImage image(pc98());
    fill(image);
    ASSERT_TRUE(read(image.disk()));
    const DiskFile* big = file("BIG.BIN");
    ASSERT_NE(big, nullptr);
    ASSERT_GE(big->pieces.size(), 3u);
    const SectorRef at = big->pieces[2].sector;
    testimage::Disk disk = image.disk();
    disk.record(at.track, at.r)->status = 0xB0;
    ASSERT_TRUE(read(disk));
    EXPECT_EQ(kinds(), "file-not-whole");
    ASSERT_EQ(listing().anomalies.size(), 1u);
    EXPECT_EQ(listing().anomalies[0].particulars,
              "BIG.BIN: first bad sector C " + std::to_string(at.c) + " H " + std::to_string(at.h) + " R " +
                  std::to_string(at.r) + " (CRC error); 1 with CRC errors, 0 missing, 0 short, of 9 sectors");
    EXPECT_EQ(listing().filesNotWhole(), 1);
}

TEST_F(Fat12Faults, ALoopingChainAFolderThatHoldsItsParentAndFoldersTooDeepAreBounded) {
    FatImage image(pc98());
    fill(image);
    std::string path;
    for (int depth = 0; depth < 20; ++depth) {
        path += (depth == 0 ? "" : "/") + std::string("D") + std::to_string(depth);
        image.folder(path);
    }
    ASSERT_TRUE(read(image.disk()));
    // The folders past the bound are not read: their clusters are no file's.
    EXPECT_EQ(kinds(), "listing-bound lost-clusters");
    const long soundWork = listing().sectorsAsked;
    const DiskFile* big = file("BIG.BIN");
    const DiskFile* deep = file("SUB/DEEP");
    const DiskFile* sub = file("SUB");
    ASSERT_TRUE(big != nullptr && deep != nullptr && sub != nullptr);
    Bytes raw = image.raw();
    // BIG.BIN's second cluster leads back to its first, in both FATs.
    const long second = big->firstCluster + 1;
    for (int copy = 0; copy < 2; ++copy) {
        const std::size_t fat = 1024 + static_cast<std::size_t>(copy) * 2 * 1024;
        const std::size_t at = fat + static_cast<std::size_t>(second + second / 2);
        const auto first = static_cast<unsigned>(big->firstCluster);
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
                                                       sub->pieces[0].sector.r - 1) * 1024;
    for (std::size_t e = subAt; e < subAt + 1024; e += 32) {
        if (std::equal(raw.begin() + static_cast<std::ptrdiff_t>(e), raw.begin() + static_cast<std::ptrdiff_t>(e) + 4,
                       "DEEP")) {
            raw[e + 26] = static_cast<std::uint8_t>(sub->firstCluster);
            raw[e + 27] = static_cast<std::uint8_t>(sub->firstCluster >> 8);
        }
    }
    ASSERT_TRUE(read(image.disk(raw)));
    EXPECT_EQ(kinds(), "chain-loops size-beyond-chain cluster-shared listing-bound lost-clusters file-not-whole");
    EXPECT_FALSE(file("BIG.BIN")->whole());
    EXPECT_EQ(file("SUB/DEEP/INNER.TXT"), nullptr);
    EXPECT_LE(listing().sectorsAsked, 5 * soundWork);
}

TEST_F(Fat12Faults, DeletedEntriesKeepTheirNameButTheFirstByte) {
    FatImage image(pc98());
    fill(image);
    image.shell("mdel -i img ::BIG.BIN");
    ASSERT_TRUE(read(image.disk()));
    EXPECT_EQ(file("BIG.BIN"), nullptr);
    const auto gone = std::find_if(listing().files.begin(), listing().files.end(),
                                   [](const DiskFile& f) { return f.deleted; });
    ASSERT_NE(gone, listing().files.end());
    EXPECT_EQ(gone->name, "?IG.BIN");
}

TEST_F(Fat12Faults, ACopyOfTheFatThatDisagreesIsNamed) {
    FatImage image(pc98());
    fill(image);
    Bytes raw = image.raw();
    raw[3 * 1024 + 100] ^= 0x5A;
    ASSERT_TRUE(read(image.disk(raw)));
    EXPECT_EQ(kinds(), "fat-copies-differ");
}

}  // namespace
