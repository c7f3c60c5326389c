// The command line, the open failure and recognition, through the built binary.
#include <gtest/gtest.h>

#include "demo_image.h"
#include "tool_runner.h"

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
        {"letter d", {"d88cut", image, "d"}, "d88cut"},
        {"digit", {"d88cut", image, "1"}, "d88cut"},
        {"0x40 folds to 0x60", {"d88cut", image, "@"}, "d88cut"},
        {"byte 0x80", {"d88cut", image, "\x80"}, "d88cut"},
        {"byte 0xE1, like a with bit 7", {"d88cut", image, "\xe1"}, "d88cut"},
        {"empty letter", {"d88cut", image, ""}, "d88cut"},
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

TEST(CommandLine, ReportsAnImageThatCannotBeOpened) {
    const testimage::ScratchDir imageDir;
    // A missing file, a directory, and (on Linux) a file whose first bytes
    // cannot be read: the process's own memory at address 0.
    std::vector<std::string> paths = {(imageDir.path() / "missing.d88").string(), imageDir.path().string()};
    if (!caseHasNoCounterpart(!testimage::hasPosixFiles(), "/proc/self/mem")) paths.push_back("/proc/self/mem");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const testimage::ScratchDir cwd;
        expectRun(runTool({"d88cut", path}, cwd), 1, "", kOpenFailure, {});
    }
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

TEST(CommandLine, ImageWithNoCompleteDiskHeaderGivesNoOutput) {
    expectRun(runOnImage(testimage::Bytes(687, 0x41)), 0, "", "", {});
}

TEST(Recognition, EachDiskByItsBootSum) {
    const std::vector<std::string> a = catalogueNames('A'), b = catalogueNames('B'), c = catalogueNames('C');
    const ToolRun run = runOnImage(testimage::demoImage());
    expectRun(run, 0, kDiskALine + cuttingLines(a) + kDiskBLine + cuttingLines(b) + kDiskCLine + cuttingLines(c), "",
              merged({catalogueFiles('A'), catalogueFiles('B'), catalogueFiles('C')}));
}

TEST(Recognition, UnknownDiskIsPassedOverSilently) {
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
