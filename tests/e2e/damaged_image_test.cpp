// Damaged images: absent tracks, missing or short boot sectors, short spans.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/tool_runner.h"
#include "tests/support/demo_image.h"

using namespace e2e;

namespace {

// Takes its map by value, so the caller's copy stays whole. A name that is not in the map is
// passed over.
Files without(Files files, std::initializer_list<const char*> names) {
    for (const char* name : names) files.erase(name);
    return files;
}

// The order of the remaining names is kept, because the expected lines are compared in catalogue
// order. Each name in gone must be in names: erase needs a real element, and find gives end() for
// one that is absent.
std::vector<std::string> without(std::vector<std::string> names, std::initializer_list<const char*> gone) {
    for (const char* name : gone) names.erase(std::find(names.begin(), names.end(), name));
    return names;
}

// The lines come in the order given, so pass the names in the order the tool meets them.
std::string notWritten(std::initializer_list<const char*> names) {
    std::string lines;
    for (const char* name : names)
        lines += std::string("d88cut: ") + name + ": its first sector cannot be read; not written\n";
    return lines;
}

}  // namespace

TEST(DamagedImage, AbsentTrackLosesOnlyTheFilesThatStartThereAndNamesThem) {
    struct Case {
        char disk;
        int track;
        // The array behind this list lives as long as cases does. A Case copied out to something
        // longer-lived would point at a dead array.
        std::initializer_list<const char*> lost;
        const std::string& line;
    } cases[] = {
        {'A', 22, {"MUS103", "MUS104", "MUS105"}, kDiskALine},
        {'B', 39, {"DRIVER", "MUS200"}, kDiskBLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        testimage::Disk disk = testimage::demoDisk(c.disk);
        disk.removeTrack(c.track);
        // The one list of lost names is used three times: taken out of standard output, named on
        // standard error and missing from the directory. The status stays 0.
        expectRun(runOnImage(testimage::buildImage({disk})), 0,
                  c.line + cuttingLines(without(catalogueNames(c.disk), c.lost)), notWritten(c.lost),
                  without(catalogueFiles(c.disk), c.lost));
    }
}

TEST(DamagedImage, FileNotWrittenLeavesAnEarlierFileOfItsNameAsItWas) {
    testimage::Disk disk = testimage::demoDisk('A');
    disk.removeTrack(22);
    const testimage::ScratchDir imageDir;
    const testimage::ScratchDir cwd;
    const testimage::Bytes earlier(100, 0x55);
    cwd.write("MUS104", earlier);
    // MUS104 is left out of this list because its name must still be in the directory, with the
    // old 100 bytes set below instead of catalogue data.
    Files files = without(catalogueFiles('A'), {"MUS103", "MUS105"});
    files["MUS104"] = earlier;
    expectRun(runTool({"d88cut", imageDir.write("image.d88", testimage::buildImage({disk})).string()}, cwd), 0,
              kDiskALine + cuttingLines(without(catalogueNames('A'), {"MUS103", "MUS104", "MUS105"})),
              notWritten({"MUS103", "MUS104", "MUS105"}), files);
}

TEST(DamagedImage, EachWarningFollowsTheLinesBeforeIt) {
    D88CUT_NEEDS_POSIX_SHELL();
    // Both streams into one: standard output must be flushed before each line
    // on standard error.
    testimage::Disk disk = testimage::demoDisk('A');
    disk.removeTrack(22);
    // Three whole sectors of 256 bytes make the 768 in the warning; the 10 bytes of R 11 do not
    // count.
    disk.record(24, 11)->data.resize(10);  // MUS107 gets R 8 to 10 whole
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({disk})).string();
    const testimage::ScratchDir cwd;
    // The redirections share one file, so its bytes lie in the order they were written. The status
    // is saved first because cat and rm would replace it.
    const ToolRun run = runScript(R"("$1" "$2" > out 2>&1; status=$?; cat out; rm out; exit $status)", {image}, cwd);
    EXPECT_EQ(0, run.process.status);
    // A file that is not written has no cutting line, only its warning. A short one has its
    // cutting line first, then the warning.
    EXPECT_EQ(kDiskALine + cuttingLines({"MUS100", "MUS101", "MUS102"}) + notWritten({"MUS103", "MUS104", "MUS105"}) +
                  cuttingLines({"MUS106", "MUS107"}) + "d88cut: MUS107: only 768 of 1280 bytes could be read\n" +
                  cuttingLines({"MUS108"}),
              run.process.out);
}

TEST(DamagedImage, DiskWithNoBootSectorIsRecognisedOnlyByLetter) {
    testimage::Disk noBoot = testimage::formattedDisk('N');
    // Only the first record goes; the rest of track 0 stays. With no boot sector to add up, the
    // sum reported is 0.
    noBoot.track(0)->records.erase(noBoot.track(0)->records.begin());
    const testimage::Bytes image = testimage::buildImage({noBoot});
    const ToolRun run = runOnImage(image);
    expectRun(run, 0, "", nothingRecognisedLine(run, "0"), {});
    expectRun(runOnImage(image, {"c"}), 0, kDiskCLine + cuttingLines(catalogueNames('C')), "",
              catalogueFiles('C', 'N'));
}

TEST(DamagedImage, LaterBootSectorSumsOnlyTheBytesItDelivered) {
    // Without the boot sector, the buffer still holds Disk A's last span.
    testimage::Disk noBoot = testimage::formattedDisk('N');
    noBoot.removeTrack(0);
    // A first disk whose boot sector is Disk A's but for its first byte, and a
    // second disk that stores just that byte: summing what the first left
    // behind would make the second a Disk A.
    testimage::Disk almostA = testimage::demoDisk('A');
    testimage::Bytes& boot = almostA.record(0, 1)->data;
    const std::uint8_t first = boot[0];
    // Lowers the sum by one, to 41010. This needs a first byte above 0, since 0 would wrap to 255
    // and raise the sum.
    boot[0] = static_cast<std::uint8_t>(first - 1);
    testimage::Disk oneByte = testimage::formattedDisk('O');
    // Laid over the first disk's leftover bytes, this byte would bring the sum to 41010 + 1 =
    // 41011, which is Disk A's.
    oneByte.record(0, 1)->data = {first};

    const std::string a = kDiskALine + cuttingLines(catalogueNames('A'));
    expectRun(runOnImage(testimage::buildImage({testimage::demoDisk('A'), noBoot})), 0, a, "", catalogueFiles('A'));
    const ToolRun run = runOnImage(testimage::buildImage({almostA, oneByte}));
    expectRun(run, 0, "", nothingRecognisedLine(run, "41010, " + std::to_string(first)), {});
}

TEST(DamagedImage, ShortSpanWritesOnlyWhatWasReadAndWarns) {
    testimage::Disk disk = testimage::demoDisk('A');
    disk.record(22, 11)->data.resize(100);  // MUS104 gets R 9 and 10 whole
    disk.record(24, 14)->data.resize(0);    // MUS108 gets R 13 whole
    Files files = catalogueFiles('A');
    // Two whole sectors, 2 * 256 = 512; the 100 bytes of the third are dropped, not written.
    files["MUS104"].resize(512);
    files["MUS108"].resize(256);
    expectRun(runOnImage(testimage::buildImage({disk})), 0, kDiskALine + cuttingLines(catalogueNames('A')),
              "d88cut: MUS104: only 512 of 1280 bytes could be read\n"
              "d88cut: MUS108: only 256 of 1280 bytes could be read\n",
              files);
}

TEST(DamagedImage, ImageCutShortInsideASpan) {
    testimage::Layout layout;
    // The layout gives the place of each sector's data in the built image, which the cut below
    // needs.
    testimage::Bytes image = testimage::buildImage({testimage::demoDisk('B')}, &layout);
    // Cut inside the data of track 43, R 8: MUS205 keeps R 6 and 7, MUS206 is gone.
    image.resize(layout.dataOffsets[43 * 16 + 7] + 10);
    Files files = catalogueFiles('B');
    // The cut leaves 10 bytes of R 8, too few for a sector, so the file ends after 2 * 256 bytes.
    // MUS206 has lost even its first sector, so it gets the other kind of warning and no file.
    files["MUS205"].resize(512);
    files.erase("MUS206");
    expectRun(runOnImage(image), 0, kDiskBLine + cuttingLines(without(catalogueNames('B'), {"MUS206"})),
              "d88cut: MUS205: only 512 of 1280 bytes could be read\n" + notWritten({"MUS206"}), files);
}
