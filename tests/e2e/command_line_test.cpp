// The command line, the open failure and recognition, through the built binary.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/e2e/tool_runner.h"
#include "tests/support/demo_image.h"

using namespace e2e;

namespace {

Files merged(std::initializer_list<Files> parts) {
    Files all;
    for (const Files& part : parts) all.insert(part.begin(), part.end());
    return all;
}

// A formatted disk whose boot sum is none of the three.
testimage::Disk unknownDisk(char letter) {
    testimage::Disk disk = testimage::formattedDisk(letter);
    testimage::setBootSum(disk, 12345);
    return disk;
}

// What the system says when a directory is opened and read as a file ("Is a
// directory" on Linux, "Permission denied" on Windows, at the open).
std::string directoryReadReason(const std::filesystem::path& dir) {
    errno = 0;
    std::FILE* file = std::fopen(dir.string().c_str(), "rb");
    if (file == nullptr) return std::strerror(errno);
    char byte;
    const std::size_t got = std::fread(&byte, 1, 1, file);
    const int reason = errno;
    std::fclose(file);
    return got == 1 ? "read a byte" : std::strerror(reason);
}

}  // namespace

TEST(CommandLine, RefusesWrongArgumentsBeforeOpeningAnything) {
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::demoImage()).string();
    const std::string missing = (imageDir.path() / "missing.d88").string();
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::string usageName;
    } cases[] = {
        {"no argument", {"d88cut"}, "d88cut"},
        {"three arguments", {"./tool", image, "a", "b"}, "./tool"},
        {"no argument, called by another name", {"./tool"}, "./tool"},
        {"letter d", {"d88cut", image, "d"}, "d88cut"},
        {"digit", {"d88cut", image, "1"}, "d88cut"},
        {"0x40 folds to 0x60", {"d88cut", image, "@"}, "d88cut"},
        {"byte 0x80", {"d88cut", image, "\x80"}, "d88cut"},
        {"byte 0xE1, like a with bit 7", {"d88cut", image, "\xe1"}, "d88cut"},
        {"empty letter", {"d88cut", image, ""}, "d88cut"},
        {"a sign, !", {"d88cut", image, "!"}, "d88cut"},
        {"a sign, #", {"d88cut", image, "#"}, "d88cut"},
        // A folder is no file that a shell pattern matched, and no letter.
        {"a folder in place of the letter", {"d88cut", image, ".."}, "d88cut"},
        {"bad letter wins over a missing file", {"d88cut", missing, "x"}, "d88cut"},
        // The kernel may pass an empty name in place of none at all; Windows
        // always passes one.
        {"no invocation name", {}, "d88cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (caseHasNoCounterpart(c.argv.empty() && !testimage::hasPosixFiles(), c.name)) continue;
        const testimage::ScratchDir cwd;
        expectRun(runTool(c.argv, cwd), 1, "", usageLine(c.usageName), {});
    }
}

TEST(CommandLine, ReportsAnImageThatCannotBeOpenedWithTheSystemsReason) {
    const testimage::ScratchDir imageDir;
    // A missing file, a directory, and (on Linux) a file whose first bytes
    // cannot be read: the process's own memory at address 0.
    struct Case {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {{(imageDir.path() / "missing.d88").string(), std::strerror(ENOENT)},
                               {imageDir.path().string(), directoryReadReason(imageDir.path())}};
    if (!caseHasNoCounterpart(!testimage::hasPosixFiles(), "/proc/self/mem")) {
        cases.push_back({"/proc/self/mem", std::strerror(EIO)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const testimage::ScratchDir cwd;
        expectRun(runTool({"d88cut", c.path}, cwd), 1, "",
                  kOpenFailure + "d88cut: " + shown(c.path) + ": " + c.reason + "\n", {});
    }
}

TEST(CommandLine, ImagePathOnStandardErrorCannotSteerTheTerminal) {
    // A name that holds an escape sequence, a line break and bytes that are
    // not ASCII is shown escaped, as d88info shows it. (Windows refuses such
    // a name before any file is looked for.)
    if (!testimage::hasPosixFiles()) GTEST_SKIP() << "control bytes in a name are a POSIX file system's";
    const testimage::ScratchDir cwd;
    const std::string name = "x\x1b[2J\nd88cut: forged\xe6\x9b\xb2.d88";
    const std::string escaped = "x\\x1B[2J\\x0Ad88cut: forged\\xE6\\x9B\\xB2.d88";
    EXPECT_EQ(escaped, shown(name));
    expectRun(runTool({"d88cut", name}, cwd), 1, "",
              kOpenFailure + "d88cut: " + escaped + ": " + std::strerror(ENOENT) + "\n", {});
    const testimage::ProcessResult info = testimage::runProcess(D88INFO_BINARY, {"d88info", name}, cwd.path());
    EXPECT_EQ("d88info: " + escaped + ": cannot open the image: " + std::strerror(ENOENT) + "\n", info.err);
}

TEST(CommandLine, SecondImageInPlaceOfALetterIsAUsageError) {
    // `d88cut *.d88` with alpha.d88 and beta.d88 would otherwise force Disk B.
    const testimage::ScratchDir cwd;
    const testimage::Bytes image = testimage::demoImage();
    cwd.write("alpha.d88", image);
    cwd.write("beta.d88", image);
    cwd.write("b", image);
    const Files before = testimage::directoryContents(cwd.path());
    for (const char* second : {"beta.d88", "alpha.d88"}) {
        SCOPED_TRACE(second);
        expectRun(runTool({"d88cut", "alpha.d88", second}, cwd), 1, "",
                  usageLine("d88cut") + "d88cut: " + second + " is a file; give one image, and a letter a, b or c\n",
                  before);
    }
    // One character is a letter, whatever file has that name; a longer word
    // that names no file is one too.
    for (const char* letter : {"b", "bee"}) {
        SCOPED_TRACE(letter);
        const std::string lines = kDiskBLine + cuttingLines(catalogueNames('B'));
        Files files = catalogueFiles('B', 'C');
        files.insert(before.begin(), before.end());
        expectRun(runTool({"d88cut", "alpha.d88", letter}, cwd), 0, lines + lines + lines, "", files);
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    const testimage::ScratchDir cwd;
    expectRun(runTool({"d88cut", "--help"}, cwd), 0,
              usageLine("d88cut") +
                  "Cuts the files of Disk A, B and C out of a D88 image into the current directory;\n"
                  "the image is only read.\n"
                  "\n"
                  "  d88file   the image: one file of one or more whole disks\n"
                  "  DiskNo.   a, b or c: every disk of the image is cut as Disk A, B or C,\n"
                  "            whatever its boot sector sums to. Without it each disk is\n"
                  "            recognised by the sum of its boot sector, and a disk that is\n"
                  "            none of the three gives nothing.\n"
                  "\n"
                  "The messages are Shift_JIS (code page 932) bytes; a UTF-8 terminal shows them\n"
                  "with:\n"
                  "  d88cut IMAGE 2>&1 | iconv -f CP932\n"
                  "\n"
                  "Any disk's files, through its file system (N88-BASIC, FAT12, Hu-BASIC, F-BASIC,\n"
                  "CP/M):\n"
                  "  d88cut --files [--deleted] [--fs NAME] [--disk N] IMAGE [PATTERN]...\n"
                  "  d88cut --extract [-C DIR] [--salvage[=BYTE]] [--text-eof] [--fs NAME]\n"
                  "                   [--disk N] IMAGE [PATTERN]...\n"
                  "lists them, or writes each one whole into DIR (a file with a damaged, missing\n"
                  "or short sector only with --salvage, which fills what was not read with BYTE).\n"
                  "\n"
                  "More: man d88cut. d88info IMAGE checks an image and tells which files d88cut\n"
                  "would write whole.\n",
              "", {});
    expectRun(runTool({"d88cut", "--version"}, cwd), 0, std::string("d88cut ") + D88CUT_VERSION + "\n", "", {});
    // Anything else that looks like an option names an image.
    expectRun(runTool({"d88cut", "./--help"}, cwd), 1, "",
              kOpenFailure + "d88cut: ./--help: " + std::strerror(ENOENT) + "\n", {});
    expectRun(runTool({"d88cut", "--help", "a"}, cwd), 1, "",
              kOpenFailure + "d88cut: --help: " + std::strerror(ENOENT) + "\n", {});
}

TEST(CommandLine, HelpAndVersionThatCannotBeWrittenSaySo) {
    D88CUT_NEEDS_POSIX_SHELL();
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const testimage::ScratchDir cwd;
        expectRun(runScript(std::string(R"("$1" )") + option + " > /dev/full", {}, cwd), 1, "",
                  "d88cut: standard output: No space left on device\n", {});
    }
}

TEST(CommandLine, ImageOfMoreThan64DisksSaysOnlyTheFirst64AreRead) {
    testimage::Disk small = testimage::formattedDisk('U', 1);
    testimage::setBootSum(small, 12345);
    const std::vector<testimage::Disk> disks(65, small);
    std::string sums;
    for (int i = 0; i < 64; ++i) sums += i == 0 ? "12345" : ", 12345";
    const ToolRun run = runOnImage(testimage::buildImage(disks));
    expectRun(run, 0, "",
              "d88cut: " + shown(run.image) + ": holds more than 64 disks; only the first 64 are read\n" +
                  nothingRecognisedLine(run, sums),
              {});
}

TEST(CommandLine, ImageNameInAnyScriptReachesTheFile) {
    const testimage::ScratchDir imageDir;
    // "ディスク.d88" in UTF-8: Windows must not turn it into "????.d88".
    const std::string name = "\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf.d88";
    imageDir.write(name, testimage::buildImage({testimage::demoDisk('C')}));
    const std::string path = (imageDir.path().u8string() + "/") + name;
    const testimage::ScratchDir cwd;
    expectRun(runTool({"d88cut", path}, cwd), 0, kDiskCLine + cuttingLines(catalogueNames('C')), "",
              catalogueFiles('C'));
}

TEST(CommandLine, FileWithNoDiskSaysSoAndEndsWell) {
    // Callers rely on status 0 and an empty standard output here.
    // Past 688 bytes: a first size field and every track offset beyond the
    // file, as in a PNG or a text.
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{687}, std::size_t{3000}}) {
        SCOPED_TRACE(size);
        const ToolRun run = runOnImage(testimage::Bytes(size, 0x41));
        expectRun(run, 0, "", "d88cut: " + shown(run.image) + ": no D88 disk in it; nothing written\n", {});
    }
}

TEST(Recognition, EachDiskByItsBootSum) {
    const std::vector<std::string> a = catalogueNames('A'), b = catalogueNames('B'), c = catalogueNames('C');
    const ToolRun run = runOnImage(testimage::demoImage());
    expectRun(run, 0, kDiskALine + cuttingLines(a) + kDiskBLine + cuttingLines(b) + kDiskCLine + cuttingLines(c), "",
              merged({catalogueFiles('A'), catalogueFiles('B'), catalogueFiles('C')}));
}

TEST(Recognition, UnknownDiskIsPassedOverSilentlyBesideAKnownOne) {
    const ToolRun run = runOnImage(testimage::buildImage({unknownDisk('U'), testimage::demoDisk('B')}));
    expectRun(run, 0, kDiskBLine + cuttingLines(catalogueNames('B')), "", catalogueFiles('B'));
}

TEST(Recognition, LetterForcesEveryDiskWhateverItsSum) {
    // Disk C's sum does not make the second disk a Disk C once a letter is given;
    // its files overwrite those of the first.
    const testimage::Bytes image = testimage::buildImage({unknownDisk('U'), testimage::demoDisk('C')});
    struct Case {
        const char* letter;
        char disk;
        const std::string& line;
    } cases[] = {
        {"a", 'A', kDiskALine}, {"A", 'A', kDiskALine},   {"b", 'B', kDiskBLine},   {"B", 'B', kDiskBLine},
        {"c", 'C', kDiskCLine}, {"Cat", 'C', kDiskCLine}, {"bee", 'B', kDiskBLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const std::string lines = c.line + cuttingLines(catalogueNames(c.disk));
        expectRun(runOnImage(image, {c.letter}), 0, lines + lines, "", catalogueFiles(c.disk, 'C'));
    }
}

TEST(Recognition, LetterWinsOverTheSumOfAnotherKnownDisk) {
    // Disk A's own sum, tested first, must not win over the letter c.
    expectRun(runOnImage(testimage::buildImage({testimage::demoDisk('A')}), {"c"}), 0,
              kDiskCLine + cuttingLines(catalogueNames('C')), "", catalogueFiles('C', 'A'));
}

TEST(Recognition, SameDiskTwiceWritesTheSameNamesAgain) {
    testimage::Disk second = testimage::formattedDisk('Z');
    testimage::setBootSum(second, testimage::kDiskASum);
    const std::string lines = kDiskALine + cuttingLines(catalogueNames('A'));
    expectRun(runOnImage(testimage::buildImage({testimage::demoDisk('A'), second})), 0, lines + lines, "",
              catalogueFiles('A', 'Z'));
}
