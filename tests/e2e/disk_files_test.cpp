// The files on a disk: d88info --files lists them, d88cut --files lists and
// --extract takes them out; each run in a fresh folder, its streams, status
// and every file it wrote compared.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/tool_runner.h"
#include "tests/support/byte_assert.h"
#include "tests/support/cpm_fixtures.h"
#include "tests/support/fat_fixtures.h"
#include "tests/support/fs_images.h"

namespace fs = std::filesystem;
using e2e::Bytes;
using testimage::N88Disk;

namespace e2e {
// The string takes the whole range, so a zero byte in the middle does not cut it short as a C
// string would be.
inline std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
}  // namespace e2e

namespace {

// Every file under `dir`, by its path from there ('/' between folders), and
// each folder as "PATH/".
std::map<std::string, Bytes> tree(const fs::path& dir) {
    // The map sorts by path, so the order in which the file system hands out its entries has no
    // effect on a comparison.
    std::map<std::string, Bytes> out;
    // The iterator throws when `dir` does not exist, so a run that wrote nothing must be checked
    // with fs::exists instead. By default it does not descend into links to folders, so what a
    // link leads to stays out of the map.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string path = fs::relative(entry.path(), dir).generic_u8string();
        // The link is asked about first because is_directory() and reading both follow links: a
        // link to a folder would otherwise pass for a real folder, and one to a file for its
        // contents.
        if (entry.is_symlink()) {
            out[path] = testimage::bytesOf("<link>");
        } else if (entry.is_directory()) {
            // The trailing '/' keeps an empty folder apart from an empty file, which both map to
            // no bytes.
            out[path + "/"] = {};
        } else {
            out[path] = testimage::readFile(entry.path());
        }
    }
    return out;
}

// Runs d88cut in the scratch folder, so the relative paths a test passes resolve there and come
// back in the messages just as typed. The first element is the program's own name as it sees it;
// D88CUT_BINARY is what is started.
testimage::ProcessResult cut(const testimage::ScratchDir& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), "d88cut");
    return testimage::runProcess(D88CUT_BINARY, args, cwd.path());
}

// The same for d88info, so that one scratch folder can be given to both programs and their views
// of one image compared.
testimage::ProcessResult info(const testimage::ScratchDir& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), "d88info");
    return testimage::runProcess(D88INFO_BINARY, args, cwd.path());
}

// A 2D disk of three files: a machine-language one, an ASCII one ended by
// 0x1A, and a BASIC one whose second sector the dump holds with a CRC error.
struct SmallDisk {
    // Members are initialised in the order they stand, before the constructor's body runs, so
    // `n88`, `code`, `text` and `basic` are ready when it adds the files.
    N88Disk n88{"2D"};
    testimage::Disk disk;
    // The first two words, low byte first, are the load address 0xC000 and the end 0xC003 that the
    // listing shows for PROG.BIN.
    Bytes code = {0x00, 0xC0, 0x03, 0xC0, 0xC9};
    // Eleven bytes with the closing 0x1A; --text-eof must leave the ten before it.
    Bytes text = testimage::bytesOf("10 PRINT\r\n\x1A");
    Bytes basic = testimage::fileContent("BASIC", 600);
    // The order matters: the files are added first, then the disk is built from them, and the
    // status is changed last, in the built copy. Building `disk` again afterwards would lose the
    // damage.
    SmallDisk() {
        n88.add({"PROG", "BIN", 0x01, code});
        n88.add({"TEXT", "", 0x00, text});
        const int hurt = n88.add({"GAME", "", 0x80, basic});
        disk = n88.disk();
        int track = 0, c = 0, h = 0, r = 0;
        // place() turns a sector number counted over the disk into the track, C, H and R that hold
        // it. GAME starts at cluster 2, eight sectors to a cluster, so its first sector is number
        // 16, C 0 H 1 R 1, and the one after it is R 2.
        n88.place(n88.sectorOf(hurt) + 1, track, c, h, r);
        // Only the status changes and the data stays as it was, which is why a salvaged GAME can
        // still be compared with `basic`.
        disk.record(track, r)->status = 0xB0;
    }
    // Rounds up to whole sectors of 256 bytes, with zeros after the content: 11 bytes become 256,
    // 600 become 768, and 0 or 256 stay as they are. Tests compare N88-BASIC files with this
    // because they come out in whole sectors.
    static Bytes padded(Bytes bytes) {
        bytes.resize((bytes.size() + 255) / 256 * 256, 0x00);
        return bytes;
    }
};

// A disk of no known system is said, and the status says the files could not all be listed or taken.
TEST(DiskFiles, ADiskOfNoKnownSystemIsSaid) {
    const testimage::ScratchDir cwd;
    cwd.write("blank.d88", testimage::buildImage({testimage::formattedDisk('A')}));
    const testimage::ProcessResult listed = cut(cwd, {"--files", "blank.d88"});
    EXPECT_EQ(listed.out, "disk 0: unknown (no system's checks hold)\n");
    EXPECT_EQ(listed.err, "d88cut: disk 0: no file system it holds is known (--fs reads it as one)\n");
    EXPECT_EQ(listed.status, 1);
    // With no file to take, the output folder is not made either, and standard output stays empty;
    // the reason is on the error stream.
    const testimage::ProcessResult taken = cut(cwd, {"--extract", "-C", "out", "blank.d88"});
    EXPECT_EQ(taken.out, "");
    EXPECT_EQ(taken.err,
              "d88cut: disk 0: no file system it holds is known (--fs reads it as one); nothing taken from it\n");
    EXPECT_EQ(taken.status, 1);
    EXPECT_FALSE(fs::exists(cwd.path() / "out"));
}

// One image goes through both programs. The listing of d88cut is compared whole, then narrowed by
// patterns; d88info is searched for the same facts as an anomaly, as evidence for the system, as
// outlines in the picture and as a summary line.
TEST(DiskFiles, BothProgramsListTheFilesOfAnN88BasicDiskAndTheirState) {
    const testimage::ScratchDir cwd;
    SmallDisk small;
    cwd.write("n88.d88", testimage::buildImage({small.disk}));
    // Sizes are in whole sectors: 5 bytes of PROG.BIN show as 256 and 600 of GAME as 3 x 256 =
    // 768. Each file fits one cluster, so the three start at clusters 0, 1 and 2.
    const std::string listing =
        "disk 0: N88-BASIC (2D, 40 x 2 x 16 x 256): 3 files, 1 not whole\n"
        "  \"PROG.BIN\" machine, 256 bytes, load 0xC000, end 0xC003, cluster 0: whole\n"
        "  \"TEXT\" ASCII, 256 bytes, cluster 1: whole\n"
        "  \"GAME\" BASIC, 768 bytes, cluster 2: not whole, first bad sector C 0 H 1 R 2 (CRC error); 1 with CRC "
        "errors, 0 missing, 0 short, of 3 sectors\n";
    const testimage::ProcessResult listed = cut(cwd, {"--files", "n88.d88"});
    EXPECT_EQ(listed.out, listing);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.status, 1) << "a file not whole";
    // A pattern names files as the system does, letters in either case.
    const testimage::ProcessResult some = cut(cwd, {"--files", "n88.d88", "p*.bin", "text"});
    // The heading still counts the whole disk, 3 files with 1 not whole, while the lines below it
    // and the status follow the patterns. GAME is not asked for, so the status is 0 here and 1
    // above.
    EXPECT_EQ(some.out,
              "disk 0: N88-BASIC (2D, 40 x 2 x 16 x 256): 3 files, 1 not whole\n"
              "  \"PROG.BIN\" machine, 256 bytes, load 0xC000, end 0xC003, cluster 0: whole\n"
              "  \"TEXT\" ASCII, 256 bytes, cluster 1: whole\n");
    EXPECT_EQ(some.status, 0);

    const testimage::ProcessResult checked = info(cwd, {"--files", "n88.d88"});
    // For d88info a damaged file is a finding, not a failure: the same disk that gives 1 from
    // d88cut --files gives 0 here.
    EXPECT_EQ(checked.status, 0);
    EXPECT_NE(checked.out.find("  anomaly: file-not-whole (damage): GAME: first bad sector C 0 H 1 R 2 (CRC error); "
                               "1 with CRC errors, 0 missing, 0 short, of 3 sectors\n"),
              std::string::npos)
        << checked.out;
    // The cluster numbers follow from the geometry: 40 x 2 x 16 sectors over 160 clusters are 8
    // sectors each, so a track holds two. C 18 H 1 is track 18 x 2 + 1 = 37, and its clusters are
    // 74 and 75.
    EXPECT_NE(
        checked.out.find("  file system: N88-BASIC (2D, 40 x 2 x 16 x 256): 3 files, 1 not whole\n"
                         "    evidence: the FAT at C 18 H 1 R 14 marks clusters 74, 75 (the system track) as "
                         "the system's; each of its 160 bytes name a cluster, an end, a free or a bad cluster; "
                         "its three copies agree; the directory's 3 entries in use each start on a cluster in "
                         "use; the media type, 0x00, is 2D's\n"
                         "    file: \"PROG.BIN\" machine, 256 bytes, load 0xC000, end 0xC003, cluster 0: whole\n"),
        std::string::npos)
        << checked.out;
    // The picture outlines each file's sectors.
    ASSERT_EQ(info(cwd, {"--files", "--map", "maps", "n88.d88"}).status, 0);
    // The picture's name is the image's whole file name with the disk's number added, so the
    // images and disks of one run do not share a picture.
    const std::string svg = e2e::textOf(testimage::readFile(cwd.path() / "maps" / "n88.d88.disk0.svg"));
    for (const char* name : {"PROG.BIN", "TEXT", "GAME"}) {
        EXPECT_NE(svg.find(std::string("<rect class='file' data-file='") + name + "'"), std::string::npos) << name;
    }
    const testimage::ProcessResult summary = info(cwd, {"--files", "--summary", "n88.d88"});
    EXPECT_NE(summary.out.find("damaged    n88.d88: 1 disk (-); no file of Disk A, B or C; files: disk 0 N88-BASIC 3 "
                               "files, 1 not whole; content "),
              std::string::npos)
        << summary.out;
}

// The same damaged disk is taken out twice, first by the default rule, which leaves a damaged file
// unwritten, then with --salvage. Each part has a scratch folder of its own, so nothing from the
// first run can be found in the second one's tree.
TEST(DiskFiles, ExtractWritesTheWholeFilesAndSaysWhyTheOthersAreNot) {
    SmallDisk small;
    const Bytes image = testimage::buildImage({small.disk});
    {
        const testimage::ScratchDir cwd;
        cwd.write("n88.d88", image);
        const testimage::ProcessResult run = cut(cwd, {"--extract", "-C", "out", "n88.d88"});
        EXPECT_EQ(run.out, "wrote out/PROG.BIN, 256 bytes\nwrote out/TEXT, 256 bytes\n");
        EXPECT_EQ(run.err,
                  "d88cut: GAME: not whole: first bad sector C 0 H 1 R 2 (CRC error); 1 with CRC errors, 0 missing, 0 "
                  "short, of 3 sectors; not written (--salvage writes what was read)\n");
        EXPECT_EQ(run.status, 1);
        const std::map<std::string, Bytes> want = {{"PROG.BIN", SmallDisk::padded(small.code)},
                                                   {"TEXT", SmallDisk::padded(small.text)}};
        EXPECT_EQ(tree(cwd.path() / "out"), want);
        EXPECT_EQ(testimage::readFile(cwd.path() / "n88.d88"), image) << "the image is only read";
    }
    {
        // --salvage writes what was read; --text-eof ends the ASCII file at its 0x1A.
        const testimage::ScratchDir cwd;
        cwd.write("n88.d88", image);
        // The patterns name GAME first, yet TEXT is written first: the files come in the disk's
        // order. The fill value 0xE5 shows up nowhere in the result, because the hurt sector does
        // have data, and that is kept as read.
        const testimage::ProcessResult run =
            cut(cwd, {"--extract", "--salvage=0xE5", "--text-eof", "-C", "out", "n88.d88", "game", "text"});
        EXPECT_EQ(run.out, "wrote out/TEXT, 10 bytes\nwrote out/GAME, 768 bytes\n");
        EXPECT_EQ(run.err, "d88cut: GAME: not whole, written with what was read: C 0 H 1 R 2 CRC error (as read)\n");
        EXPECT_EQ(run.status, 1) << "a file asked for is not whole";
        // Dropping the last byte leaves the 10 bytes before the 0x1A; without --text-eof the first
        // run wrote 256, zeros included.
        const std::map<std::string, Bytes> want = {{"TEXT", Bytes(small.text.begin(), small.text.end() - 1)},
                                                   {"GAME", SmallDisk::padded(small.basic)}};
        EXPECT_EQ(tree(cwd.path() / "out"), want);
    }
}

// Names a disk may hold that no folder should take: each is written under a
// name of its own, the same on Linux and Windows, and said.
TEST(DiskFiles, NamesThatCannotBeFileNamesAreMadeSafeAndNothingLandsOutside) {
    N88Disk n88("2D");
    n88.add({"..", "", 0x00, testimage::bytesOf("dots")});
    n88.add({"A/B", "", 0x00, testimage::bytesOf("slash")});
    n88.add({"CON", "", 0x00, testimage::bytesOf("device")});
    // The hex escape ends before Y, which is no hex digit. A letter from A to F in its place would
    // be read as part of the escape.
    n88.add({"X\x01Y", "", 0x00, testimage::bytesOf("control")});
    n88.add({"NAME", "", 0x00, testimage::bytesOf("first")});
    // Differs from the file before it in case alone, so on a file system that ignores case the two
    // would be one file. The earlier one keeps its name and this one gets ~2, on Linux as well.
    n88.add({"name", "", 0x00, testimage::bytesOf("second")});
    n88.add({"TRAIL.", "", 0x00, testimage::bytesOf("trailing")});
    const testimage::ScratchDir cwd;
    cwd.write("n88.d88", testimage::buildImage({n88.disk()}));
    const testimage::ProcessResult run = cut(cwd, {"--extract", "-C", "out", "n88.d88"});
    // A changed name is reported but is no failure, so the status stays 0.
    EXPECT_EQ(run.status, 0) << run.err;
    const auto padded = [](const char* text) { return SmallDisk::padded(testimage::bytesOf(text)); };
    const std::map<std::string, Bytes> want = {{"__", padded("dots")},        {"A_B", padded("slash")},
                                               {"_CON", padded("device")},    {"X_x01Y", padded("control")},
                                               {"NAME", padded("first")},     {"name~2", padded("second")},
                                               {"TRAIL_", padded("trailing")}};
    EXPECT_EQ(tree(cwd.path() / "out"), want);
    EXPECT_EQ(run.err,
              "d88cut: ..: its name cannot be a file's name as it is; written as __\n"
              "d88cut: A/B: its name cannot be a file's name as it is; written as A_B\n"
              "d88cut: CON: its name cannot be a file's name as it is; written as _CON\n"
              "d88cut: X\\x01Y: its name cannot be a file's name as it is; written as X_x01Y\n"
              "d88cut: name: another file of the disk takes its name here; written as name~2\n"
              "d88cut: TRAIL.: its name cannot be a file's name as it is; written as TRAIL_\n");
    // The count covers the whole scratch folder and not just `out`, so that a file put beside it
    // would be noticed: seven files, "out/" and the image make 9.
    EXPECT_EQ(tree(cwd.path()).size(), want.size() + 2) << "out/ and the image, nothing more";
}

// Two places d88cut must refuse: the path of the image it reads from, and an output folder that is
// really a link. In both the run ends with status 1 and the target is checked to be untouched.
TEST(DiskFiles, TheImageIsNeverWrittenAndALinkIsNeverWrittenThrough) {
    N88Disk n88("2D");
    n88.add({"N88", "D88", 0x00, testimage::bytesOf("a file named as the image")});
    const Bytes image = testimage::buildImage({n88.disk()});
    const testimage::ScratchDir cwd;
    cwd.write("N88.D88", image);
    // Without -C the files go to the current folder, where the image lies, so the disk's file
    // N88.D88 would land on top of the image itself.
    const testimage::ProcessResult run = cut(cwd, {"--extract", "N88.D88"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "d88cut: N88.D88: its place is the image file itself; not written\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testimage::readFile(cwd.path() / "N88.D88"), image);
    // The rest needs symbolic links, so elsewhere the test ends here with the first half checked.
    if (!testimage::hasPosixFiles()) return;
    // A folder of the output that is a link to elsewhere is not followed.
    const testimage::ScratchDir elsewhere;
    N88Disk shelf("2D");
    shelf.add({"F", "", 0x00, testimage::bytesOf("x")});
    // Two disks in one image make d88cut use a folder for each, disk0 and disk1; with a single
    // disk the files go straight into `out`.
    cwd.write("shelf.d88", testimage::buildImage({shelf.disk(), shelf.disk()}));
    fs::create_directory(cwd.path() / "out");
    // The link has to be in place before the run, where d88cut would otherwise make the folder
    // disk1.
    fs::create_directory_symlink(elsewhere.path(), cwd.path() / "out" / "disk1");
    const testimage::ProcessResult linked = cut(cwd, {"--extract", "-C", "out", "shelf.d88"});
    // The refusal is for disk 1 alone: disk 0 is still written, and the status reports the loss.
    EXPECT_EQ(linked.out, "wrote out/disk0/F, 256 bytes\n");
    EXPECT_EQ(linked.err, "d88cut: out/disk1: is a link; nothing is written through it\n");
    EXPECT_EQ(linked.status, 1);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

// A write that fails (the disk full) loses that file alone: it is not there,
// no temporary file stays, the others are whole, and the status says so.
TEST(DiskFiles, AFileThatCannotBeWrittenIsNotThereAndTheRunSaysSo) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (!e2e::straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    if (D88CUT_SANITIZED) GTEST_SKIP() << "the sanitizers' runtime writes too, which the count would take for files";
    N88Disk n88("2D");
    n88.add({"ONE", "", 0x00, testimage::bytesOf("one")});
    n88.add({"TWO", "", 0x00, testimage::bytesOf("two")});
    n88.add({"THREE", "", 0x00, testimage::bytesOf("three")});
    const testimage::ScratchDir cwd;
    cwd.write("n88.d88", testimage::buildImage({n88.disk()}));
    // Standard output goes to a file, held until the end: the n-th write is the n-th file's.
    const e2e::ToolRun run = e2e::runScript(
        R"(strace -o /dev/null -e trace=write -e inject=write:error=ENOSPC:when=2 "$1" --extract -C out n88.d88 > log)",
        {}, cwd);
    EXPECT_EQ(run.process.status, 1);
    EXPECT_EQ(run.process.err, "d88cut: TWO: not written: No space left on device\n");
    // The line for THREE shows that the run went on after the failure, and TWO is not claimed as
    // written.
    EXPECT_EQ(testimage::readFile(cwd.path() / "log"),
              testimage::bytesOf("wrote out/ONE, 256 bytes\nwrote out/THREE, 256 bytes\n"));
    const std::map<std::string, Bytes> want = {{"ONE", SmallDisk::padded(testimage::bytesOf("one"))},
                                               {"THREE", SmallDisk::padded(testimage::bytesOf("three"))}};
    EXPECT_EQ(tree(cwd.path() / "out"), want);
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test's
// body: in a helper it would leave the helper alone. It is a bare `if`, and an `else` must not
// follow it.
#define D88CUT_NEEDS_FAT_FIXTURES()       \
    if (testimage::fatFixtures().empty()) \
    GTEST_SKIP() << "needs the FAT12 disks that mkfs.fat and mtools make at build time (dosfstools, mtools)"

// Every file of every kind of FAT12 disk, as mcopy gives it, in the folders
// of the disk; the listing, mdir's.
TEST(DiskFiles, ExtractGivesWhatMcopyGivesOnEveryKindOfFatDisk) {
    D88CUT_NEEDS_FAT_FIXTURES();
    for (const testimage::FatKind& kind : testimage::kFatKinds) {
        SCOPED_TRACE(kind.variant);
        const testimage::ScratchDir cwd;
        cwd.write("fat.d88", testimage::buildImage({testimage::fatDisk(kind, kind.fixture)}));
        const testimage::ProcessResult run = cut(cwd, {"--extract", "-C", "out", "fat.d88"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::map<std::string, Bytes> want;
        // A path ending in '/' is a folder and gets no bytes, the same form tree() gives it, so
        // the folders are compared along with the files.
        for (const std::string& path : testimage::mdirPaths(kind)) {
            want[path] = path.back() == '/' ? Bytes() : testimage::mcopyBytes(kind, path);
        }
        EXPECT_EQ(tree(cwd.path() / "out"), want);
        std::string listed;
        for (const std::string& path : testimage::mdirPaths(kind)) listed += path + "\n";
        const testimage::ProcessResult list = cut(cwd, {"--files", "fat.d88"});
        EXPECT_EQ(list.status, 0);
        for (const std::string& path : testimage::mdirPaths(kind)) {
            // The opening quote and the closing one fix the whole path: a file in a folder cannot
            // stand in for one of the same name at the root.
            EXPECT_NE(list.out.find("  \"" + path + "\" "), std::string::npos) << path << "\n" << list.out;
        }
    }
}

}  // namespace

namespace {

// Two readings of one disk, each with a sector the other reads whole: --diff
// --files says which reading holds each damaged file whole, and where the
// two together do.
TEST(DiskFiles, TheDiffSaysWhichReadingHoldsEachDamagedFileWhole) {
    // By clusters of eight sectors, ONE (600 bytes, 3 sectors) is at C 0 H 0 R 1 to 3, and TWO
    // (300 bytes, 2 sectors) starts the next cluster, at R 9 and 10. These are the IDs expected
    // below.
    N88Disk n88("2D");
    n88.add({"ONE", "", 0x80, testimage::fileContent("ONE", 600)});
    const int two = n88.add({"TWO", "", 0x80, testimage::fileContent("TWO", 300)});
    const int sound = n88.add({"SOUND", "", 0x80, testimage::fileContent("SOUND", 10)});
    (void)sound;
    // Two separate copies of one disk, so each change below is made to one reading and leaves the
    // other as built.
    testimage::Disk a = n88.disk(), b = n88.disk();
    int track = 0, c = 0, h = 0, r = 0;
    n88.place(1, track, c, h, r);  // ONE's second sector
    a.record(track, r)->status = 0xB0;
    n88.place(n88.sectorOf(two), track, c, h, r);  // TWO's first, damaged in both
    a.record(track, r)->status = 0xB0;
    b.record(track, r)->status = 0xB0;
    n88.place(n88.sectorOf(two) + 1, track, c, h, r);
    // Ten bytes where 256 belong make the sector short in B. A has it whole, but TWO's first
    // sector is bad in both, so even the two together do not give the file.
    b.record(track, r)->data.resize(10);
    const testimage::ScratchDir cwd;
    cwd.write("a.d88", testimage::buildImage({a}));
    cwd.write("b.d88", testimage::buildImage({b}));
    const testimage::ProcessResult run = info(cwd, {"--diff", "--files", "a.d88", "b.d88"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("  file \"ONE\" (N88-BASIC): whole in B, not in A; C 0 H 0 R 2: CRC error in A, whole in B\n"
                           "  file \"TWO\" (N88-BASIC): whole in neither, nor from the two; C 0 H 0 R 9: CRC error in "
                           "A, CRC error in B; C 0 H 0 R 10: whole in A, short in B\n"),
              std::string::npos)
        << run.out;
    // SOUND is the same and undamaged in both readings, so the report must leave it out.
    EXPECT_EQ(run.out.find("SOUND"), std::string::npos);
}

}  // namespace

namespace {

// Each system's files come out of d88cut the same way, on every front end.
TEST(DiskFiles, EverySystemsFilesComeOutWhole) {
    // The lengths are no multiples of 256, to show which systems keep a file's exact length:
    // Hu-BASIC gives back 300 and 5000 bytes, F-BASIC whole sectors, 512 and 5120.
    const Bytes code = testimage::fileContent("CODE", 300);
    const Bytes text = testimage::fileContent("TEXT", 5000);
    testimage::HuDisk hu("2D");
    hu.add({"PROGRAM", "Bin", 0x01, code, 0x3000, 0x3000});
    // The folder must be added before the file that goes in it, and takes a cluster of its own: 3,
    // between PROGRAM's 2 and NOTE's 4.
    const int folder = hu.addFolder("DIR");
    hu.add({"NOTE", "Asc", 0x04, text}, folder);
    testimage::FmDisk fm("2D");
    fm.add({"PROGRAM", 2, 0x00, 0x00, code});
    fm.add({"NOTE", 0, 0xFF, 0x00, text});
    // Unlike SmallDisk::padded, the fill is a parameter, since the F-BASIC disk's files are
    // expected with 0xFF after their content, not zeros.
    const auto padded = [](Bytes bytes, std::uint8_t fill) {
        bytes.resize((bytes.size() + 255) / 256 * 256, fill);
        return bytes;
    };
    struct Case {
        const char* system;
        testimage::Disk disk;
        std::map<std::string, Bytes> files;
        std::string listing;
    };
    const Case cases[] = {
        {"Hu-BASIC",
         hu.disk(),
         {{"PROGRAM.Bin", code}, {"DIR/", {}}, {"DIR/NOTE.Asc", text}},
         "disk 0: Hu-BASIC (2D, 40 x 2 x 16 x 256): 2 files, 0 not whole\n"
         "  \"PROGRAM.Bin\" machine, 300 bytes, load 0x3000, exec 0x3000, cluster 2: whole\n"
         "  \"DIR/\" folder, cluster 3\n"
         "  \"DIR/NOTE.Asc\" ASCII, 5000 bytes, cluster 4: whole\n"},
        {"F-BASIC",
         fm.disk(),
         {{"PROGRAM", padded(code, 0xFF)}, {"NOTE", padded(text, 0xFF)}},
         "disk 0: F-BASIC (2D, 40 x 2 x 16 x 256): 2 files, 0 not whole\n"
         "  \"PROGRAM\" machine, 512 bytes, cluster 0: whole\n"
         "  \"NOTE\" ASCII, 5120 bytes, cluster 1: whole\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        const testimage::ScratchDir cwd;
        cwd.write("disk.d88", testimage::buildImage({c.disk}));
        const testimage::ProcessResult list = cut(cwd, {"--files", "disk.d88"});
        EXPECT_EQ(list.out, c.listing);
        EXPECT_EQ(list.status, 0);
        const testimage::ProcessResult run = cut(cwd, {"--extract", "-C", "out", "disk.d88"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The whole tree is compared, so an extra file fails as a missing one does, and the
        // Hu-BASIC folder must appear as "DIR/".
        EXPECT_EQ(tree(cwd.path() / "out"), c.files);
    }
}

}  // namespace

namespace {

// CP/M's files, against cpmcp's bytes: USER:NAME becomes USER_NAME, and that is said.
TEST(DiskFiles, CpmFilesComeOutAsCpmcpGivesThem) {
    if (testimage::cpmFixtures().empty()) GTEST_SKIP() << "needs the CP/M disks that cpmtools makes at build time";
    for (const testimage::CpmKind& kind : testimage::kCpmKinds) {
        SCOPED_TRACE(kind.variant);
        const testimage::ScratchDir cwd;
        cwd.write("cpm.d88", testimage::buildImage({testimage::cpmDisk(kind, testimage::cpmRaw(kind))}));
        const testimage::ProcessResult run = cut(cwd, {"--extract", "-C", "out", "cpm.d88"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::map<std::string, Bytes> want, got;
        std::string said;
        for (const std::string& path : testimage::cpmlsPaths(kind)) {
            std::string name = path;
            // Each path from cpmls must hold a ':', as in 0:BIG.COM, which becomes 0_BIG.COM;
            // without one, find() gives npos and the index is out of range.
            name[name.find(':')] = '_';
            want[name] = testimage::cpmcpBytes(kind, path);
        }
        // Case is folded on the extracted side alone, so the names from cpmls are expected in
        // lower case. Two extracted names that differ only in case would fall on one key here.
        for (auto& [name, bytes] : tree(cwd.path() / "out")) {
            std::string folded = name;
            // The cast to unsigned char is needed because tolower() is undefined for negative
            // values, which a plain char may hold.
            for (char& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            got[folded] = bytes;
        }
        EXPECT_EQ(got, want);
        EXPECT_NE(run.err.find("d88cut: 0:BIG.COM: its name cannot be a file's name as it is; written as 0_BIG.COM\n"),
                  std::string::npos)
            << run.err;
    }
}

}  // namespace

namespace {

// A shelf in one run: each disk's system and files, and the totals by system.
TEST(DiskFiles, TheSummaryOfAShelfCountsTheFilesOfEachSystem) {
    // Three disks in two images, one for each outcome: N88-BASIC with a damaged file, Hu-BASIC
    // with two whole ones, and a formatted disk of no known system.
    const testimage::ScratchDir cwd;
    fs::create_directory(cwd.path() / "shelf");
    SmallDisk small;
    testimage::writeFile(cwd.path() / "shelf" / "a.d88", testimage::buildImage({small.disk}));
    testimage::HuDisk hu("2D");
    // Round brackets give ten bytes of value 1; braces would give the two bytes 10 and 1.
    hu.add({"ONE", "", 0x01, Bytes(10, 1)});
    hu.add({"TWO", "", 0x01, Bytes(10, 2)});
    testimage::writeFile(cwd.path() / "shelf" / "b.d88",
                         testimage::buildImage({hu.disk(), testimage::formattedDisk('A')}));
    const testimage::ProcessResult run = info(cwd, {"--summary", "--files", "shelf"});
    // Neither the damaged file nor the unknown disk makes the summary fail.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("files: disk 0 Hu-BASIC 2 files, 0 not whole, disk 1 unknown;"), std::string::npos)
        << run.out;
    // The totals run over both images: of SmallDisk's 3 files 2 are whole, both Hu-BASIC files
    // are, and the unknown disk is counted as a disk with no file numbers.
    EXPECT_NE(run.out.find("; files of N88-BASIC (1 disk) 2 whole, 1 not whole; files of Hu-BASIC (1 disk) 2 whole, 0 "
                           "not whole; files of unknown (1 disk);"),
              std::string::npos)
        << run.out;
}

}  // namespace
