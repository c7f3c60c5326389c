// d88info through the built binary: its report on whole and damaged images,
// its usage errors, and its agreement with what d88cut writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/e2e/tool_runner.h"
#include "tests/support/byte_assert.h"
#include "tests/support/chain_image.h"
#include "tests/support/demo_image.h"
#include "tests/support/fingerprint_lines.h"

using namespace e2e;

namespace {

// Runs d88info with `args` in a directory that holds the image as "image.d88".
testimage::ProcessResult runInfo(const Bytes& image, std::vector<std::string> args) {
    // Each call makes its own directory and writes only the image there, so a name such as
    // missing.d88 stands for no file. args is taken by value because the program's name has to go
    // in front of it as argv[0].
    const testimage::ScratchDir cwd;
    cwd.write("image.d88", image);
    args.insert(args.begin(), "d88info");
    return testimage::runProcess(D88INFO_BINARY, args, cwd.path());
}

// Compares both streams byte for byte, so a warning no case asked for fails too: err defaults to
// empty, not to unchecked. The EXPECTs let one run report a wrong status and wrong text together.
void expectInfo(const testimage::ProcessResult& result, int status, const std::string& out,
                const std::string& err = "") {
    EXPECT_EQ(status, result.status);
    EXPECT_TRUE(testimage::sameBytes(out, result.out)) << "standard output:\n" << result.out;
    EXPECT_TRUE(testimage::sameBytes(err, result.err)) << "standard error:\n" << result.err;
}

// The name ends in a control byte and in 0xFF, which the report has to show as \x01 and \xFF.
// 12345 is none of the three recognised sums, so the disk is handled as one of the known ones only
// when a letter says so.
testimage::Disk unknownDisk() {
    testimage::Disk disk = testimage::formattedDisk('U');
    disk.name = "UNKNOWN\x01\xff";
    disk.mediaType = 0x20;
    testimage::setBootSum(disk, 12345);
    return disk;
}

// Disk A with track 22 gone and R 7 of track 20 holding 100 bytes.
testimage::Disk damagedDiskA() {
    // Each change has its own effect on Disk A's files: without track 22, MUS103 to MUS105 have no
    // first sector; with R 7 cut, MUS100 (R 5 to R 9) breaks off. The image shrinks from 348848
    // bytes by 16 * (16 + 256) = 4352 for the track and by 156 for the record, to 344340.
    testimage::Disk disk = testimage::demoDisk('A');
    disk.removeTrack(22);
    disk.record(20, 7)->data.resize(100);
    return disk;
}

}  // namespace

TEST(Info, DemoImageIsWhole) {
    std::string expected = "image: image.d88\ndisks: 3\n";
    // The blocks leave out the fingerprint and content lines, which are computed from the image
    // below and put in after the line of tracks. The rest is literal: 688 + 80 * 16 * (16 + 256) =
    // 348848 bytes a disk, which also gives the offsets 348848 and 697696.
    const char* const blocks[] = {
        "disk 0 at offset 0 (0x00000000)\n"
        "  size field: 348848 (0x000552B0)\n"
        "  name: \"DEMO DISK A\"\n"
        "  media type: 0x00 (2D)\n"
        "  tracks: 80 present, 1280 records\n"
        "  boot sum: 41011 (0xA033), Disk A\n"
        "  files of Disk A:\n"
        "    MUS100  track 20 (C 10, H 0, R 5): whole, 1280 bytes\n"
        "    MUS101  track 20 (C 10, H 0, R 10): whole, 1280 bytes\n"
        "    MUS102  track 20 (C 10, H 0, R 15): whole, 1280 bytes\n"
        "    MUS103  track 22 (C 11, H 0, R 4): whole, 1280 bytes\n"
        "    MUS104  track 22 (C 11, H 0, R 9): whole, 1280 bytes\n"
        "    MUS105  track 22 (C 11, H 0, R 14): whole, 1280 bytes\n"
        "    MUS106  track 24 (C 12, H 0, R 3): whole, 1280 bytes\n"
        "    MUS107  track 24 (C 12, H 0, R 8): whole, 1280 bytes\n"
        "    MUS108  track 24 (C 12, H 0, R 13): whole, 1280 bytes\n",
        "disk 1 at offset 348848 (0x000552B0)\n"
        "  size field: 348848 (0x000552B0)\n"
        "  name: \"DEMO DISK B\"\n"
        "  media type: 0x00 (2D)\n"
        "  tracks: 80 present, 1280 records\n"
        "  boot sum: 14614 (0x3916), Disk B\n"
        "  files of Disk B:\n"
        "    DRIVER  track 39 (C 19, H 1, R 1): whole, 1792 bytes\n"
        "    MUS200  track 39 (C 19, H 1, R 13): whole, 1280 bytes\n"
        "    MUS201  track 41 (C 20, H 1, R 2): whole, 1280 bytes\n"
        "    MUS202  track 41 (C 20, H 1, R 7): whole, 1280 bytes\n"
        "    MUS203  track 41 (C 20, H 1, R 12): whole, 1280 bytes\n"
        "    MUS204  track 43 (C 21, H 1, R 1): whole, 1280 bytes\n"
        "    MUS205  track 43 (C 21, H 1, R 6): whole, 1280 bytes\n"
        "    MUS206  track 43 (C 21, H 1, R 11): whole, 1280 bytes\n",
        "disk 2 at offset 697696 (0x000AA560)\n"
        "  size field: 348848 (0x000552B0)\n"
        "  name: \"DEMO DISK C\"\n"
        "  media type: 0x00 (2D)\n"
        "  tracks: 80 present, 1280 records\n"
        "  boot sum: 48686 (0xBE2E), Disk C\n"
        "  files of Disk C:\n"
        "    MUS300  track 20 (C 10, H 0, R 5): whole, 1280 bytes\n"
        "    MUS301  track 20 (C 10, H 0, R 10): whole, 1280 bytes\n"
        "    MUS302  track 20 (C 10, H 0, R 15): whole, 1280 bytes\n"
        "    MUS303  track 22 (C 11, H 0, R 4): whole, 1280 bytes\n"
        "    MUS304  track 22 (C 11, H 0, R 9): whole, 1280 bytes\n"
        "    MUS305  track 22 (C 11, H 0, R 14): whole, 1280 bytes\n"
        "    MUS306  track 24 (C 12, H 0, R 3): whole, 1280 bytes\n"
        "    MUS307  track 24 (C 12, H 0, R 8): whole, 1280 bytes\n"
        "    MUS308  track 24 (C 12, H 0, R 13): whole, 1280 bytes\n"
        "    MUS309  track 70 (C 35, H 0, R 1): whole, 1280 bytes\n",
    };
    testimage::Layout layout;
    const Bytes image = testimage::demoImage(&layout);
    for (std::size_t i = 0; i < 3; ++i) {
        // The range ends before its second offset, so the three disks cover the file without a gap
        // or an overlap; "ABC"[i] picks the disk whose content line belongs to block i.
        const std::size_t at = layout.diskOffsets[i];
        expected +=
            testimage::withLinesAfterTracks(blocks[i], testimage::fingerprintLine("  ", image, at, at + 348848) +
                                                           testimage::contentLine(testimage::demoDisk("ABC"[i])));
    }
    expected += testimage::fingerprintLine("", image, 0, image.size());
    expectInfo(runInfo(image, {"image.d88"}), 0, expected);
}

// The fingerprint lines of an image of one disk.
std::string withFingerprints(const std::string& block, const Bytes& image, const testimage::Disk& disk) {
    // Holds only for a file that is one disk from its first byte to its last: the same range, 0 to
    // image.size(), is used for the disk's line and for the file's. With padding or a second disk
    // the two would have to differ.
    return testimage::withLinesAfterTracks(
               block, testimage::fingerprintLine("  ", image, 0, image.size()) + testimage::contentLine(disk)) +
           testimage::fingerprintLine("", image, 0, image.size());
}

// MUS100 counts 512 bytes: R 5 and R 6 give 256 each, and the short R 7 ends the file, so neither
// its 100 bytes nor the whole R 8 and R 9 are counted. The status is 0 in spite of the damage,
// since --check was not asked for.
TEST(Info, DamagedDiskShowsShortAndMissingFiles) {
    const Bytes image = testimage::buildImage({damagedDiskA()});
    expectInfo(runInfo(image, {"image.d88"}), 0,
               withFingerprints(
                   "image: image.d88\n"
                   "disks: 1\n"
                   "disk 0 at offset 0 (0x00000000)\n"
                   "  size field: 344340 (0x00054114)\n"
                   "  name: \"DEMO DISK A\"\n"
                   "  media type: 0x00 (2D)\n"
                   "  tracks: 79 present, 1264 records\n"
                   "  anomaly: size-code-mismatch (note): track 20 (C 10, H 0, R 7, N 1): data size 100, not 256\n"
                   "  boot sum: 41011 (0xA033), Disk A\n"
                   "  files of Disk A:\n"
                   "    MUS100  track 20 (C 10, H 0, R 5): short, 512 of 1280 bytes; first missing or short sector "
                   "track 20 (C 10, H 0, R 7)\n"
                   "    MUS101  track 20 (C 10, H 0, R 10): whole, 1280 bytes\n"
                   "    MUS102  track 20 (C 10, H 0, R 15): whole, 1280 bytes\n"
                   "    MUS103  track 22 (C 11, H 0, R 4): missing, its first sector cannot be read; d88cut does not "
                   "write it\n"
                   "    MUS104  track 22 (C 11, H 0, R 9): missing, its first sector cannot be read; d88cut does not "
                   "write it\n"
                   "    MUS105  track 22 (C 11, H 0, R 14): missing, its first sector cannot be read; d88cut does not "
                   "write it\n"
                   "    MUS106  track 24 (C 12, H 0, R 3): whole, 1280 bytes\n"
                   "    MUS107  track 24 (C 12, H 0, R 8): whole, 1280 bytes\n"
                   "    MUS108  track 24 (C 12, H 0, R 13): whole, 1280 bytes\n",
                   image, damagedDiskA()));
}

// The line that follows the boot sum of a disk its sum does not make a known one.
const std::string kRecognisedSums =
    "  recognised sums: 41011 (0xA033) Disk A, letter a; 14614 (0x3916) Disk B, letter b; "
    "48686 (0xBE2E) Disk C, letter c\n";

// Two ways to be unrecognised: a disk without track 0 has no boot sector to add up and gets sum 0,
// and the other has a sum that matches nothing. Both are then run again with a letter, which
// decides how they are handled but leaves the reported sum as it is.
TEST(Info, UnrecognisedDisksAndForcedLetter) {
    testimage::Disk noBoot = testimage::formattedDisk('N');
    noBoot.name = "NO BOOT";
    noBoot.removeTrack(0);
    testimage::Layout layout;
    const Bytes image = testimage::buildImage({noBoot, unknownDisk()}, &layout);
    const std::string noBootLines =
        testimage::fingerprintLine("  ", image, 0, layout.diskOffsets[1]) + testimage::contentLine(noBoot);
    const std::string unknownLines = testimage::fingerprintLine("  ", image, layout.diskOffsets[1], image.size()) +
                                     testimage::contentLine(unknownDisk());
    const std::string imageLine = testimage::fingerprintLine("", image, 0, image.size());
    // Both blocks stop before the line's end, so that the runs below can finish it with a newline
    // or with the words on the letter.
    const std::string noBootBlock =
        "disk 0 at offset 0 (0x00000000)\n"
        "  size field: 344496 (0x000541B0)\n"
        "  name: \"NO BOOT\"\n"
        "  media type: 0x00 (2D)\n"
        "  tracks: 79 present, 1264 records\n" +
        noBootLines + "  boot sum: 0 (0x0000), not recognised";
    const std::string unknownBlock =
        "disk 1 at offset 344496 (0x000541B0)\n"
        "  size field: 348848 (0x000552B0)\n"
        "  name: \"UNKNOWN\\x01\\xFF\"\n"
        "  media type: 0x20 (2HD)\n"
        "  tracks: 80 present, 1280 records\n" +
        unknownLines + "  boot sum: 12345 (0x3039), not recognised";
    // The sums that would be recognised, once a report.
    expectInfo(runInfo(image, {"image.d88"}), 0,
               "image: image.d88\ndisks: 2\n" + noBootBlock + "\n" + kRecognisedSums + unknownBlock + "\n" + imageLine);

    // One list serves both disks: each holds all its records on tracks 39, 41 and 43, where Disk
    // B's files lie, and the missing track 0 or the odd sum takes nothing from them.
    std::string files = "  files of Disk B:\n";
    for (const char* line : {"    DRIVER  track 39 (C 19, H 1, R 1): whole, 1792 bytes\n",
                             "    MUS200  track 39 (C 19, H 1, R 13): whole, 1280 bytes\n",
                             "    MUS201  track 41 (C 20, H 1, R 2): whole, 1280 bytes\n",
                             "    MUS202  track 41 (C 20, H 1, R 7): whole, 1280 bytes\n",
                             "    MUS203  track 41 (C 20, H 1, R 12): whole, 1280 bytes\n",
                             "    MUS204  track 43 (C 21, H 1, R 1): whole, 1280 bytes\n",
                             "    MUS205  track 43 (C 21, H 1, R 6): whole, 1280 bytes\n",
                             "    MUS206  track 43 (C 21, H 1, R 11): whole, 1280 bytes\n"}) {
        files += line;
    }
    const std::string forced = "; handled as Disk B by the letter\n";
    // The letter is accepted as a capital too. The recognised sums follow the first disk alone
    // although neither is recognised, as in the run without a letter.
    expectInfo(runInfo(image, {"--letter", "B", "image.d88"}), 0,
               "image: image.d88\ndisks: 2\n" + noBootBlock + forced + kRecognisedSums + files + unknownBlock + forced +
                   files + imageLine);
}

TEST(Info, TracksListsTheIdsInStoredOrder) {
    // A disk small enough to count by hand: 688 bytes of header and two records of 16 + 16 give
    // the size field 752. It has no track 0, hence the boot sum 0.
    testimage::Disk disk;
    disk.name = "TINY";
    testimage::Track track;
    track.index = 3;
    // R 2 is stored before R 1, so a listing sorted by R would differ from the one expected.
    for (int r : {2, 1}) {
        testimage::Record rec;
        rec.c = 1;
        rec.h = 1;
        rec.r = static_cast<std::uint8_t>(r);
        // N follows R so that the two records call for different sizes, 128 << 2 = 512 and 128 <<
        // 1 = 256; the 16 bytes each holds match neither.
        rec.n = static_cast<std::uint8_t>(r);
        rec.sectorCount = 2;
        rec.data = Bytes(16, 0);
        track.records.push_back(rec);
    }
    disk.tracks.push_back(track);
    const Bytes image = testimage::buildImage({disk});
    expectInfo(
        runInfo(image, {"--tracks", "image.d88"}), 0,
        withFingerprints(
            "image: image.d88\n"
            "disks: 1\n"
            "disk 0 at offset 0 (0x00000000)\n"
            "  size field: 752 (0x000002F0)\n"
            "  name: \"TINY\"\n"
            "  media type: 0x00 (2D)\n"
            "    track 3: [1 1 2 2] [1 1 1 1]\n"
            "    anomaly: size-code-mismatch (note): track 3 (C 1, H 1, R 2, N 2): data size 16, not 512\n"
            "    anomaly: size-code-mismatch (note): track 3 (C 1, H 1, R 1, N 1): data size 16, not 256\n"
            "  tracks: 1 present, 2 records\n"
            "  anomaly: size-code-mismatch (note): 2 times; track 3 (C 1, H 1, R 2, N 2): data size 16, not 512; "
            "track 3 (C 1, H 1, R 1, N 1): data size 16, not 256\n"
            "  boot sum: 0 (0x0000), not recognised\n" +
                kRecognisedSums,
            image, disk));
}

// 687 bytes is the longest file that cannot hold a 688-byte header, 0 the shortest. Without
// --check neither makes the run fail: the anomaly is reported, the file is fingerprinted and the
// status is 0.
TEST(Info, ImageOfNoDisks) {
    const std::string empty = testimage::fingerprintLine("", Bytes(), 0, 0);
    expectInfo(runInfo(Bytes(687, 0), {"image.d88"}), 0,
               "image: image.d88\ndisks: 0\n"
               "anomaly: not-d88 (damage): the 687-byte file is shorter than one disk header (688 bytes)\n" +
                   testimage::fingerprintLine("", Bytes(687, 0), 0, 687));
    // An empty file is no sound dump either.
    expectInfo(runInfo(Bytes(), {"image.d88"}), 0,
               "image: image.d88\ndisks: 0\n"
               "anomaly: not-d88 (damage): the 0-byte file is shorter than one disk header (688 bytes)\n" +
                   empty);
    expectInfo(runInfo(Bytes(), {"--check", "image.d88"}), 3,
               "image: image.d88\ndisks: 0\n"
               "anomaly: not-d88 (damage): the 0-byte file is shorter than one disk header (688 bytes)\n" +
                   empty);
}

// Status 2 is for a command line that cannot be obeyed and 1 for an image that cannot be opened. A
// real image lies in the directory in each case, so a usage error has to come from the arguments,
// and standard output must stay empty.
TEST(Info, UsageErrorsAndCannotOpen) {
    const Bytes image = testimage::buildImage({testimage::demoDisk('A')});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"no image", {}, 2, "d88info: no image given (see d88info --help)\n"},
        {"unknown option", {"--bogus", "image.d88"}, 2, "d88info: unknown option --bogus (see d88info --help)\n"},
        // What was typed is shown as a name is: text as it stands, no control.
        {"unknown option with a control",
         {"--bo\x1b[2Jgus", "image.d88"},
         2,
         "d88info: unknown option --bo\\x1B[2Jgus (see d88info --help)\n"},
        {"bad letter in Japanese",
         {"--letter=\xe3\x81\x82", "image.d88"},
         2,
         "d88info: --letter takes a, b or c, not \xe3\x81\x82 (see d88info --help)\n"},
        {"letter without a value",
         {"image.d88", "--letter"},
         2,
         "d88info: --letter needs a, b or c (see d88info --help)\n"},
        {"bad letter",
         {"--letter", "d", "image.d88"},
         2,
         "d88info: --letter takes a, b or c, not d (see d88info --help)\n"},
        {"bad letter joined",
         {"--letter=", "image.d88"},
         2,
         "d88info: --letter takes a, b or c, not  (see d88info --help)\n"},
        {"missing image",
         {"missing.d88"},
         1,
         "d88info: missing.d88: cannot open the image: No such file or directory\n"},
        {"no workers",
         {"--jobs=0", "image.d88"},
         2,
         "d88info: --jobs takes a number from 1 to 256, not 0 (see d88info --help)\n"},
        {"too many workers",
         {"-j", "257", "image.d88"},
         2,
         "d88info: --jobs takes a number from 1 to 256, not 257 (see d88info --help)\n"},
        {"workers joined",
         {"-jx", "image.d88"},
         2,
         "d88info: --jobs takes a number from 1 to 256, not x (see d88info --help)\n"},
        {"workers with more after the number",
         {"--jobs=4x", "image.d88"},
         2,
         "d88info: --jobs takes a number from 1 to 256, not 4x (see d88info --help)\n"},
        {"workers after a blank or a sign",
         {"-j", " 4", "image.d88"},
         2,
         "d88info: --jobs takes a number from 1 to 256, not  4 (see d88info --help)\n"},
        {"workers signed",
         {"--jobs=+4", "image.d88"},
         2,
         "d88info: --jobs takes a number from 1 to 256, not +4 (see d88info --help)\n"},
        {"no picture folder", {"--map=", "image.d88"}, 2, "d88info: --map needs a folder (see d88info --help)\n"},
        {"no DAT", {"--dat=", "image.d88"}, 2, "d88info: --dat needs a file (see d88info --help)\n"},
        {"65 DATs",
         [] {
             // 65 is one above the limit. The lambda is called on the spot to build the long list
             // within the table; x.dat does not exist, and the message expected is still the one
             // about the number of DATs.
             std::vector<std::string> args;
             for (int i = 0; i < 65; ++i) args.push_back("--dat=x.dat");
             args.push_back("image.d88");
             return args;
         }(),
         2, "d88info: --dat may be given at most 64 times (see d88info --help)\n"},
        {"diff of three dumps",
         {"--diff", "image.d88", "image.d88", "image.d88"},
         2,
         "d88info: --diff compares two dumps, A and B (see d88info --help)\n"},
        {"diff with a summary, of one dump",
         {"--diff", "--summary", "image.d88"},
         2,
         "d88info: --diff takes no --summary, --tracks, --check, --dat, --map, --deleted or --fs (see d88info "
         "--help)\n"},
        {"diff with a DAT",
         {"--diff", "--dat", "x.dat", "image.d88", "image.d88"},
         2,
         "d88info: --diff takes no --summary, --tracks, --check, --dat, --map, --deleted or --fs (see d88info "
         "--help)\n"},
        {"--fs names no system",
         {"--files", "--fs", "cpm:x1-2hd", "image.d88"},
         2,
         "d88info: --fs takes n88-basic, fat12, hu-basic, f-basic, cpm or cpm:LAYOUT (pc88-2d, x1-2d, pc88-2hd), not "
         "cpm:x1-2hd (see d88info --help)\n"},
        {"--deleted alone",
         {"--deleted", "image.d88"},
         2,
         "d88info: --deleted and --fs go with --files (see d88info --help)\n"},
        // A lone - is an image's name (no standard input is read), not an option.
        {"a lone -", {"-"}, 1, "d88info: -: cannot open the image: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectInfo(runInfo(image, c.args), c.status, "", c.err);
    }
    const testimage::ProcessResult help = runInfo(image, {"--help"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u,
              help.out.find(
                  "Usage: d88info [--tracks] [--letter a|b|c] [--json] [--check] [--summary] [-j N] [--dat FILE]...\n"
                  "               [--map DIR] [--files [--deleted] [--fs NAME]] [--] PATH...\n"));
    EXPECT_NE(std::string::npos, help.out.find("(Logiqx XML or ClrMamePro's text)")) << help.out;
    expectInfo(runInfo(image, {"--version"}), 0, std::string("d88info ") + D88CUT_VERSION + "\n");
    // Every spelling of the number of workers, to the most.
    const std::string alone = runInfo(image, {"image.d88"}).out;
    // The first element spells out its type because the inner braces alone give the compiler
    // nothing to deduce the list's type from. With one image, the number of workers must not
    // change a byte of the report.
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{"-j4"}, {"-j", "256"}, {"--jobs", "2"}, {"--jobs=3"}}) {
        std::vector<std::string> args = jobs;
        args.push_back("image.d88");
        SCOPED_TRACE(args.front());
        expectInfo(runInfo(image, args), 0, alone);
    }
}

TEST(Info, ImagesAreReportedInTurn) {
    // Each image's report is the one it gets alone, a blank line between two.
    const testimage::ScratchDir cwd;
    cwd.write("a.d88", testimage::buildImage({testimage::demoDisk('A')}));
    cwd.write("-b.d88", testimage::buildImage({testimage::demoDisk('B')}));
    const auto run = [&cwd](std::vector<std::string> args) {
        args.insert(args.begin(), "d88info");
        return testimage::runProcess(D88INFO_BINARY, args, cwd.path());
    };
    const std::string a = run({"a.d88"}).out;
    const std::string b = run({"--", "-b.d88"}).out;
    const std::string aAsC = run({"--letter", "c", "a.d88"}).out;
    // If the outputs were empty, the comparisons below would prove little; these checks show that
    // each baseline reports the disk it should.
    ASSERT_NE(std::string::npos, a.find("files of Disk A:"));
    ASSERT_NE(std::string::npos, b.find("files of Disk B:"));
    ASSERT_NE(std::string::npos, aAsC.find("files of Disk C:"));
    const std::string missing = "d88info: missing.d88: cannot open the image: No such file or directory\n";
    // Only printed reports are parted by a blank line: an image that cannot be opened leaves no
    // gap on standard output, but it makes the status 1 while the image after it is still
    // reported.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"two images, -- before one that begins with -", {"a.d88", "--", "-b.d88"}, 0, a + "\n" + b, ""},
        {"an option after an image", {"a.d88", "--letter=c"}, 0, aAsC, ""},
        {"one that cannot be opened between two", {"a.d88", "missing.d88", "a.d88"}, 1, a + "\n" + a, missing},
        {"-- takes an option's name as an image",
         {"--", "--tracks"},
         1,
         "",
         "d88info: --tracks: cannot open the image: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectInfo(run(c.args), c.status, c.out, c.err);
    }
}

TEST(Info, OutputThatCannotBeWrittenFailsEvenForHelp) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::demoImage()).string();
    // IMAGE is a word the script replaces with the image's path, $4; the two options go to the
    // program as they are. All three runs must notice that /dev/full takes no byte.
    for (const char* args : {"--help", "--version", "IMAGE"}) {
        SCOPED_TRACE(args);
        const testimage::ScratchDir cwd;
        const ToolRun run = runScript(R"(a=$3; [ "$a" = IMAGE ] && a=$4; exec "$2" "$a" > /dev/full)",
                                      {D88INFO_BINARY, args, image}, cwd);
        EXPECT_EQ(1, run.process.status);
        EXPECT_EQ("d88info: standard output: No space left on device\n", run.process.err);
    }
}

// Every file that d88info calls whole, short or missing is written in full,
// written short, or not written by d88cut.
TEST(Info, AgreesWithWhatD88cutWrites) {
    // Damage chosen to meet Disk B's files in different ways: R 9 of track 41 lies inside MUS202
    // (R 7 to R 11), so that one is short, and MUS204 to MUS206 start on the track removed. Track
    // 40 holds the start of no file.
    testimage::Disk shortB = testimage::demoDisk('B');
    shortB.record(41, 9)->data.resize(10);
    shortB.record(40, 1)->n = 2;
    shortB.removeTrack(43);
    testimage::Disk sparseC = testimage::demoDisk('C');
    sparseC.removeTrack(21);
    // An offset of 2 GiB lies far past the end of this image, and track 70 is where MUS309 starts.
    sparseC.trackOffsetFields[70] = 0x80000000u;
    // Each run pairs an image with the letter to force, if any; an empty list leaves the choice to
    // the boot sums. The letter goes to both programs, so they handle the disks alike.
    const std::vector<std::pair<Bytes, std::vector<std::string>>> runs = {
        {testimage::buildImage({damagedDiskA(), shortB, sparseC}), {}},
        {testimage::buildImage({damagedDiskA(), unknownDisk()}), {"c"}},
        {testimage::buildImage({unknownDisk(), shortB}), {"a"}},
    };
    // Group 1 is the name, 2 the state and 4 the bytes a short file really has. In "short, 512 of
    // 1280 bytes" it takes 512; whole and missing files leave it unmatched.
    const std::regex line(R"(    (\S+) +track .*: (whole|short|missing)(, (\d+) of)?.*)");
    for (const auto& [image, letter] : runs) {
        std::vector<std::string> infoArgs = {"image.d88"};
        if (!letter.empty()) infoArgs = {"--letter", letter[0], "image.d88"};
        const testimage::ProcessResult info = runInfo(image, infoArgs);
        ASSERT_EQ(0, info.status);
        const ToolRun cut = runOnImage(image, letter);
        // Later disks overwrite earlier ones' files: the last state of a name wins.
        std::map<std::string, std::pair<std::string, std::size_t>> states;
        std::istringstream lines(info.out);
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (!std::regex_match(text, m, line)) continue;
            // Only a short file's line is read for its size. A whole one must have its full size,
            // 7 sectors of 256 for DRIVER and 5 for the others; for a missing one the number is
            // not used.
            const std::size_t bytes = m[2] == "short" ? std::stoul(m[4]) : m[1] == "DRIVER" ? 1792 : 1280;
            // A disk on which a name is missing must not come after one that writes it: the state
            // would say missing while the earlier disk's file is still there. The runs above keep
            // to this, as in the second, where the damaged disk comes first.
            states[m[1]] = {m[2], bytes};
        }
        // Were the report's wording to change, the pattern would match no line and the loop below
        // would pass without checking a file.
        ASSERT_FALSE(states.empty());
        for (const auto& [name, state] : states) {
            SCOPED_TRACE(name);
            if (state.first == "missing") {
                EXPECT_EQ(0u, cut.files.count(name));
            } else {
                ASSERT_EQ(1u, cut.files.count(name));
                EXPECT_EQ(state.second, cut.files.at(name).size());
            }
        }
    }
}

TEST(Info, JsonLinesHoldTheFactsOfTheText) {
    testimage::Disk disk = damagedDiskA();
    disk.name = "\x93\xfa\x96\x7b";  // "日本" in Shift_JIS
    // Track 24, R 9 lies in MUS107 (R 8 to R 12). The status flags the sector but takes no data
    // away, so the file is still whole and lists the sector among its flagged ones.
    disk.record(24, 9)->status = 0xB0;
    const testimage::ScratchDir cwd;
    cwd.write("damaged.d88", testimage::buildImage({disk}));
    cwd.write("demo.d88", testimage::demoImage());
    const testimage::ProcessResult run =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--json", "damaged.d88", "demo.d88"}, cwd.path());
    ASSERT_EQ(0, run.status) << run.err;
    std::istringstream lines(run.out);
    std::string first, second, third;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    EXPECT_FALSE(std::getline(lines, third));

    const nlohmann::json damaged = nlohmann::json::parse(first);
    EXPECT_EQ("damaged.d88", damaged["image"]);
    EXPECT_TRUE(damaged["damaged"]);
    const nlohmann::json& d = damaged["disks"][0];
    EXPECT_EQ("\xe6\x97\xa5\xe6\x9c\xac", d["name"]);  // decoded to UTF-8
    EXPECT_EQ("93fa967b", d["name_bytes"]);
    EXPECT_EQ("A", d["recognised_as"]);
    EXPECT_EQ("A", d["handled_as"]);
    EXPECT_EQ("2D", d["media_name"]);
    EXPECT_EQ(79, d["tracks_present"]);
    // d is const, and operator[] with a key that is absent is undefined there, so the member is
    // looked for with find() and its absence becomes a null pointer.
    EXPECT_EQ(nullptr, d.find("tracks") == d.end() ? nullptr : &d["tracks"]) << "tracks only with --tracks";
    // Each kind is one entry with a count. Track 22's absence is none of them and shows only in
    // tracks_present and in the files.
    ASSERT_EQ(2u, d["anomalies"].size());
    EXPECT_EQ("size-code-mismatch", d["anomalies"][0]["kind"]);
    EXPECT_EQ("note", d["anomalies"][0]["class"]);
    EXPECT_EQ(1, d["anomalies"][0]["count"]);
    EXPECT_EQ("track 20 (C 10, H 0, R 7, N 1): data size 100, not 256", d["anomalies"][0]["particulars"][0]);
    EXPECT_EQ("sector-status", d["anomalies"][1]["kind"]);
    EXPECT_EQ("damage", d["anomalies"][1]["class"]);
    const nlohmann::json& files = d["files"];
    ASSERT_EQ(9u, files.size());
    EXPECT_EQ("short", files[0]["state"]);
    EXPECT_EQ(512, files[0]["bytes"]);
    EXPECT_EQ(7, files[0]["first_missing_or_short"]["r"]);
    EXPECT_EQ("missing", files[3]["state"]);
    EXPECT_EQ(0, files[3]["bytes"]);
    EXPECT_EQ("whole", files[7]["state"]);
    ASSERT_EQ(1u, files[7]["flagged_sectors"].size());
    EXPECT_EQ(0xB0, files[7]["flagged_sectors"][0]["status"]);
    EXPECT_EQ("data CRC error", files[7]["flagged_sectors"][0]["status_meaning"]);

    const nlohmann::json demo = nlohmann::json::parse(second);
    EXPECT_EQ(9, demo["format_version"]);
    EXPECT_EQ(9, damaged["format_version"]);
    EXPECT_EQ(nullptr, demo["read_error"]) << "null when nothing failed";
    EXPECT_FALSE(demo["damaged"]);
    EXPECT_EQ("DEMO DISK A", demo["disks"][0]["name"]);  // spaces are text
    EXPECT_EQ(3u, demo["disks"].size());
    for (const auto& each : demo["disks"]) EXPECT_TRUE(each["anomalies"].empty());
}

// Status 0 means that nothing judged was found wrong, 3 damage, 1 a failure to open or nothing to
// check. 1 outranks 3: damaged.d88 followed by missing.d88 ends with 1.
TEST(Info, CheckSaysWhetherTheImagesAreSound) {
    const testimage::ScratchDir cwd;
    cwd.write("demo.d88", testimage::demoImage());
    cwd.write("damaged.d88", testimage::buildImage({damagedDiskA()}));
    testimage::Disk flagged = testimage::demoDisk('B');
    flagged.record(5, 5)->status = 0xB0;  // damage, but no file of Disk B is there
    cwd.write("flagged.d88", testimage::buildImage({flagged}));
    // As Disk A this one would lack MUS103 to MUS105, which start on track 22. Its sum names no
    // disk, so only --letter a turns the gap into damage.
    testimage::Disk unknownShort = unknownDisk();
    unknownShort.removeTrack(22);
    cwd.write("unknown.d88", testimage::buildImage({unknownShort}));
    std::filesystem::create_directory(cwd.path() / "empty");
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--check", "demo.d88"}, 0},
        {{"--check", "damaged.d88"}, 3},
        {{"--check", "flagged.d88"}, 3},
        {{"--check", "unknown.d88"}, 0},  // not cut, so not judged
        {{"--check", "--letter", "a", "unknown.d88"}, 3},
        {{"--check", "demo.d88", "damaged.d88"}, 3},
        {{"--check", "damaged.d88", "demo.d88"}, 3},  // the damage need not be the last image's
        {{"--check", "damaged.d88", "missing.d88"}, 1},
        {{"damaged.d88"}, 0},       // without --check, the statuses of old
        {{"--check", "empty"}, 1},  // a folder of no image: nothing checked passes nothing
        {{"empty"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"d88info"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The name alone would not tell the cases apart, since damaged.d88 comes last in three of
        // them; their 2, 3 and 1 arguments do.
        SCOPED_TRACE(testing::Message() << c.args.back() << " with " << c.args.size() << " arguments");
        EXPECT_EQ(c.status, testimage::runProcess(D88INFO_BINARY, argv, cwd.path()).status);
    }
}

TEST(Info, ReadErrorsFailTheCheckAndAreSaid) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir cwd;
    // Damaged Disk A alone would give status 3 under --check. Here 1 is expected, so a failed read
    // has to outweigh damage that was found as well.
    cwd.write("image.d88", testimage::buildImage({damagedDiskA(), testimage::demoDisk('B')}));
    const std::string error = "d88info: image.d88: read error: Input/output error\n";
    // The 1st to 3rd reads list the disks (each header once, exactly, then the
    // end of the file); the 4th fills a window for disk 0's boot sector.
    for (const char* when : {"4+", "6", "9"}) {
        SCOPED_TRACE(when);
        // strace makes the chosen pread64 calls return EIO without a failing device: "4+" the
        // fourth and all later ones, "6" and "9" one call each. Even with many failures the error
        // line is expected once.
        const std::string fault = std::string("inject=pread64:error=EIO:when=") + when;
        for (const char* mode : {"--check", "--json"}) {
            SCOPED_TRACE(mode);
            const ToolRun run = runScript(
                kUntracedLeaks + R"(exec strace -o /dev/null -P "$PWD/image.d88" -e "$4" "$2" "$3" image.d88)",
                {D88INFO_BINARY, mode, fault}, cwd);
            EXPECT_EQ(1, run.process.status);
            EXPECT_EQ(error, run.process.err);
            if (std::string(mode) == "--json") {
                const nlohmann::json report = nlohmann::json::parse(run.process.out);
                EXPECT_EQ("Input/output error", report["read_error"]);
                // The read that fails falls on one disk or the other depending on when, so the
                // test asks only that some disk says so.
                bool anyDisk = false;
                for (const auto& disk : report["disks"]) anyDisk = anyDisk || disk["read_failed"] == true;
                EXPECT_TRUE(anyDisk);
            } else {
                EXPECT_NE(std::string::npos, run.process.out.find("  read error: a read of this disk failed"));
            }
        }
    }
}

TEST(Info, ImagePathIsEscapedInTextAndKeptInJson) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    const Bytes image = testimage::buildImage({testimage::demoDisk('A')});
    // ESC, BEL and a newline could drive the terminal or forge a line; 0xFF is
    // no UTF-8; "ディスク" is.
    const std::string forged = "a\x1b[2Jb\x07\nimage: forged.d88";
    const std::string notUtf8 = "bad\xff.d88";
    const std::string japanese = "\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf.d88";
    for (const std::string& name : {forged, notUtf8, japanese}) cwd.write(name, image);
    // Takes everything up to the first newline. A name whose own newline came through unescaped
    // would be cut off there, and the comparison would show it.
    const auto firstLine = [&cwd](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"d88info"};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = testimage::runProcess(D88INFO_BINARY, argv, cwd.path()).out;
        return out.substr(0, out.find('\n'));
    };
    // The newline in the name turns into \x0A, so the forged "image:" stays inside the true line.
    EXPECT_EQ("image: a\\x1B[2Jb\\x07\\x0Aimage: forged.d88", firstLine({forged}));
    EXPECT_EQ("image: bad\\xFF.d88", firstLine({notUtf8}));
    // Bytes outside ASCII are escaped even when they are valid UTF-8; the readable form is added
    // in brackets, which a name with 0xFF does not get.
    EXPECT_EQ("image: \\xE3\\x83\\x87\\xE3\\x82\\xA3\\xE3\\x82\\xB9\\xE3\\x82\\xAF.d88 (UTF-8: " + japanese + ")",
              firstLine({japanese}));
    // UTF-8 that holds characters which steer the terminal without showing
    // themselves is shown escaped only: a right-to-left override, an isolate,
    // a zero-width space, the line and paragraph separators, a soft hyphen, a
    // C1 control (U+009B, CSI) and a tag character.
    for (const char* steering : {"\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x80\x8b", "\xe2\x80\xa8", "\xe2\x80\xa9",
                                 "\xc2\xad", "\xc2\x9b", "\xf3\xa0\x80\x81"}) {
        // ASCII surrounds the character, so the name is valid UTF-8 and could be decoded: leaving
        // out the decoded form has to be a decision about the character, not about the encoding.
        const std::string name = std::string("x") + steering + "gpj.d88";
        SCOPED_TRACE(testing::PrintToString(name));
        cwd.write(name, image);
        const std::string line = firstLine({name});
        EXPECT_EQ(std::string::npos, line.find("(UTF-8:")) << line;
        EXPECT_EQ(std::string::npos, line.find(steering)) << line;
    }
    // A character beside them that is text is still shown decoded.
    const std::string accented = "caf\xc3\xa9.d88";
    cwd.write(accented, image);
    EXPECT_EQ("image: caf\\xC3\\xA9.d88 (UTF-8: " + accented + ")", firstLine({accented}));
    // JSON text must be UTF-8, so 0xFF becomes U+FFFD in image, which no longer tells what the
    // byte was; image_escaped keeps it.
    const nlohmann::json bad = nlohmann::json::parse(firstLine({"--json", notUtf8}));
    EXPECT_EQ("bad\xef\xbf\xbd.d88", bad["image"]);
    EXPECT_EQ("bad\\xFF.d88", bad["image_escaped"]);
    // UTF-8 as it stands, not \u escapes.
    const std::string raw = firstLine({"--json", japanese});
    EXPECT_NE(std::string::npos, raw.find("\"image\":\"" + japanese + "\"")) << raw;
}

TEST(Info, JsonWithTracksListsEachTrackAndItsPlaces) {
    // Tracks 0 and 1 have 16 records each, and the entry for track 5 points at track 0's records
    // again: three tracks present and 3 * 16 = 48 records, with the shared ones counted twice.
    testimage::Disk disk = testimage::formattedDisk('S', 1);
    disk.name = "\x93\xfa\x96\x7b";  // "日本" in Shift_JIS
    disk.mediaType = 0x10;
    disk.record(1, 3)->data.resize(10);
    // 688 is the first byte after the header, where track 0's records start when nothing else is
    // set for it.
    disk.trackOffsetFields[5] = disk.trackOffsetFields.count(0) ? 0 : 688;  // shares track 0's start
    const testimage::ProcessResult run = runInfo(testimage::buildImage({disk}), {"--json", "--tracks", "image.d88"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("\xe6\x97\xa5\xe6\x9c\xac")) << "the decoded name as UTF-8 bytes";
    // d has to be a copy: parse() returns a temporary, and a reference to its first disk would
    // dangle after this line.
    const nlohmann::json d = nlohmann::json::parse(run.out)["disks"][0];
    // 0x10 is set in the media type alone; the D88 header keeps write protection in a byte of its
    // own.
    EXPECT_FALSE(d["write_protected"]);  // a 2DD disk that is not protected
    ASSERT_EQ(3u, d["tracks"].size());
    EXPECT_EQ(0, d["tracks"][0]["track"]);
    EXPECT_EQ(16u, d["tracks"][0]["ids"].size());
    EXPECT_EQ((std::vector<int>{0, 1, 3, 1}), d["tracks"][1]["ids"][2].get<std::vector<int>>());
    EXPECT_EQ("size-code-mismatch", d["tracks"][1]["anomalies"][0]["kind"]);
    EXPECT_EQ(5, d["tracks"][2]["track"]);
    EXPECT_EQ(0, d["tracks"][2]["same_as"]);
    EXPECT_EQ("track-start-shared", d["tracks"][2]["anomalies"][0]["kind"]);
    EXPECT_EQ(3, d["tracks_present"]);
    EXPECT_EQ(48, d["records"]);
}

TEST(Info, FullDiskAndShortHelpSayTheSystemsReason) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    cwd.write("image.d88", testimage::demoImage());
    const ToolRun json = runScript(R"(exec "$2" --json image.d88 > /dev/full)", {D88INFO_BINARY}, cwd);
    EXPECT_EQ(1, json.process.status);
    EXPECT_EQ("d88info: standard output: No space left on device\n", json.process.err);
    const testimage::ProcessResult help = runInfo(testimage::demoImage(), {"-h"});
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.out.find("Usage: d88info "));
}

// The first write of standard output that fails ends the run: nothing more is
// gathered or written for a report that has nowhere to go.
TEST(Info, FirstFailedWriteOfStandardOutputEndsTheRun) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir imageDir;
    // One walk of 65,535 records: with --tracks, a listing of about 1.5 MB.
    const std::string image =
        imageDir.write("chain.d88", testimage::chainImageOf(1, 2 << 20, 0, testimage::ChainIds::Distinct, false))
            .string();
    // Every write the program makes goes into a log ($4) beside the image.
    struct Case {
        const char* name;
        // In the second script an ignored SIGPIPE stays ignored in the programs the shell starts,
        // so the write returns EPIPE instead of killing d88info. head leaves after 100 bytes, and
        // a listing of 1.5 MB is more than a pipe holds by default, so a later write must fail.
        const char* script;
        const char* said;
    } cases[] = {
        {"a full device", R"(strace -o "$4" -e trace=write -e signal=none "$3" --tracks "$2" > /dev/full)",
         "d88info: standard output: No space left on device\n"},
        {"a closed pipe, SIGPIPE ignored",
         R"(trap '' PIPE; strace -o "$4" -e trace=write -e signal=none "$3" --tracks "$2" | head -c 100 > /dev/null)",
         "d88info: standard output: Broken pipe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        // strace -o starts the file anew, so the second case does not count the first one's
        // writes.
        const std::string log = (imageDir.path() / "writes.log").string();
        // With pipefail the pipe's status is that of the traced d88info and not the 0 of head. The
        // first case has no pipe, so the option changes nothing there.
        const ToolRun run =
            runScript(kUntracedLeaks + "set -o pipefail; " + c.script, {image, D88INFO_BINARY, log}, cwd);
        EXPECT_EQ(1, run.process.status);
        EXPECT_EQ(c.said, run.process.err);
        std::ifstream writes(log);
        int failed = 0, afterFailure = 0;
        for (std::string line; std::getline(writes, line);) {
            // Only writes to standard output count; the error message goes to descriptor 2 and is
            // written after the failure.
            if (line.rfind("write(1,", 0) != 0) continue;
            // Tested before the failure is counted, so the failing write is not taken for one that
            // follows it.
            if (failed > 0) ++afterFailure;
            if (line.find(") = -1") != std::string::npos) ++failed;
        }
        EXPECT_EQ(1, failed);
        EXPECT_EQ(0, afterFailure) << "writes after the first that failed";
    }
}

// What follows a disk in its file is never part of it: a real image padded
// with 0x1A, the same image between two others, and one followed by zeros
// all hold the records and content of the image alone.
TEST(Info, WhatFollowsADiskIsNoneOfItsRecords) {
    const std::filesystem::path dir = D88CUT_REAL_IMAGES_DIR;
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no real images at " << dir;
    const Bytes legacy = testimage::readFile(dir / "Legacy89DiskKit_test.d88");
    const Bytes mouse = testimage::readFile(dir / "FM7BaseCode_mousedemo.d77");
    const testimage::ScratchDir cwd;
    cwd.write("alone.d88", legacy);
    cwd.write("padded.d88", testimage::concat({legacy, Bytes(128, 0x1A)}));
    cwd.write("between.d88", testimage::concat({mouse, legacy, mouse}));
    // 4096 zeros have room for five headers of 688 bytes, each of size 0; the report still has to
    // say one disk.
    cwd.write("zeros.d88", testimage::concat({legacy, Bytes(4096, 0)}));
    const auto info = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "d88info");
        return testimage::runProcess(D88INFO_BINARY, args, cwd.path());
    };
    // The lambda returns by value, so the disk outlives the report it was taken from. Only the
    // first line of the output is parsed, the report of the one image named.
    const auto tracksOf = [&](const std::string& name, std::size_t disk) {
        const testimage::ProcessResult run = info({"--json", "--tracks", name});
        const nlohmann::json report = nlohmann::json::parse(run.out.substr(0, run.out.find('\n')));
        return report["disks"][disk];
    };
    const nlohmann::json alone = tracksOf("alone.d88", 0);
    // The legacy image is disk 1 in between.d88, after the single disk of the mouse image.
    for (const auto& [name, disk] :
         std::vector<std::pair<std::string, std::size_t>>{{"padded.d88", 0}, {"between.d88", 1}, {"zeros.d88", 0}}) {
        SCOPED_TRACE(name);
        const nlohmann::json other = tracksOf(name, disk);
        // These members can be equal in between.d88, where the disk starts at another offset, only
        // as long as they hold nothing that depends on the disk's place in the file.
        EXPECT_EQ(alone["tracks"], other["tracks"]);
        EXPECT_EQ(alone["content_sha1"], other["content_sha1"]);
        EXPECT_EQ(alone["anomalies"], other["anomalies"]);
    }
    const testimage::ProcessResult diff = info({"--diff", "alone.d88", "padded.d88"});
    // The files differ in 128 bytes of padding, and the diff still ends with 0: it compares what
    // the disks hold, not the files.
    EXPECT_EQ(0, diff.status) << diff.out;
    EXPECT_NE(std::string::npos, diff.out.find("the dumps hold the same content")) << diff.out;
    // Zeros to the end are padding, said as such; not a second disk.
    const testimage::ProcessResult zeros = info({"zeros.d88"});
    EXPECT_NE(std::string::npos, zeros.out.find("disks: 1\n")) << zeros.out;
    EXPECT_NE(std::string::npos, zeros.out.find("anomaly: trailing-bytes (note): 4096 bytes after the last disk (at " +
                                                std::to_string(legacy.size()) + "), all 0x00 padding\n"))
        << zeros.out;
}
