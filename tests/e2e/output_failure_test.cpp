// Outputs that cannot be written, and outputs that are the image itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "byte_assert.h"
#include "demo_image.h"
#include "tool_runner.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const testimage::Bytes kNotRegular = testimage::bytesOf("<not a regular file>");

}  // namespace

TEST(OutputFailure, UnwritableOutputsAreReportedAndTheRunGoesOn) {
    const testimage::ScratchDir imageDir;
    const std::string image =
        imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A'), testimage::demoDisk('B')})).string();
    const testimage::ScratchDir cwd;
    fs::create_directory(cwd.path() / "MUS101");
    // Tests may run as root, for whom permissions block nothing: a full device
    // still refuses the bytes.
    fs::create_symlink("/dev/full", cwd.path() / "MUS201");

    Files files = catalogueFiles('A');
    files.merge(catalogueFiles('B'));
    files["MUS101"] = kNotRegular;
    files["MUS201"] = kNotRegular;
    expectRun(runTool({"d88cut", image}, cwd), 1,
              kDiskALine + cuttingLines(catalogueNames('A')) + kDiskBLine + cuttingLines(catalogueNames('B')),
              "d88cut: MUS101: Is a directory\n"
              "d88cut: MUS201: No space left on device\n",
              files);
}

TEST(OutputFailure, ImageIsNeverAnOutput) {
    const testimage::Bytes bytes = testimage::buildImage({testimage::demoDisk('A')});
    const std::string lines = kDiskALine + cuttingLines(catalogueNames('A'));
    const std::string refused = "d88cut: MUS100: is the image file itself; not written\n";
    Files files = catalogueFiles('A');
    files["MUS100"] = bytes;

    {
        SCOPED_TRACE("image named like an output in the current directory");
        const testimage::ScratchDir cwd;
        cwd.write("MUS100", bytes);
        expectRun(runTool({"d88cut", "MUS100"}, cwd), 1, lines, refused, files);
    }
    {
        SCOPED_TRACE("image hard-linked into the current directory");
        const testimage::ScratchDir imageDir;
        const fs::path image = imageDir.write("image.d88", bytes);
        const testimage::ScratchDir cwd;
        fs::create_hard_link(image, cwd.path() / "MUS100");
        expectRun(runTool({"d88cut", image.string()}, cwd), 1, lines, refused, files);
        EXPECT_TRUE(testimage::sameBytes(bytes, testimage::readFile(image)));
    }
    {
        SCOPED_TRACE("output name a symbolic link to the image");
        const testimage::ScratchDir imageDir;
        const fs::path image = imageDir.write("image.d88", bytes);
        const testimage::ScratchDir cwd;
        fs::create_symlink(image, cwd.path() / "MUS100");
        Files linked = catalogueFiles('A');
        linked["MUS100"] = kNotRegular;
        expectRun(runTool({"d88cut", image.string()}, cwd), 1, lines, refused, linked);
        EXPECT_TRUE(testimage::sameBytes(bytes, testimage::readFile(image)));
    }
}

TEST(OutputFailure, EarlierFilesOfTheSameNameAreOverwritten) {
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::demoImage()).string();
    const testimage::ScratchDir cwd;
    cwd.write("MUS100", testimage::Bytes(5000, 0x55));
    const ToolRun first = runTool({"d88cut", image}, cwd);
    const ToolRun second = runTool({"d88cut", image}, cwd);
    EXPECT_EQ(0, second.process.status);
    EXPECT_TRUE(testimage::sameBytes(catalogueFiles('A').at("MUS100"), second.files.at("MUS100")));
    EXPECT_EQ(first.files, second.files);
}
