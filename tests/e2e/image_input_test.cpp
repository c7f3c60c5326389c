// Images that come through a pipe, and images whose reads fail.
#include <gtest/gtest.h>

#include "tests/e2e/tool_runner.h"
#include "tests/support/demo_image.h"

using namespace e2e;

namespace {

Files demoFiles() {
    Files files = catalogueFiles('A');
    files.merge(catalogueFiles('B'));
    files.merge(catalogueFiles('C'));
    return files;
}

std::string demoLines(const std::vector<std::string>& bNames = catalogueNames('B')) {
    return kDiskALine + cuttingLines(catalogueNames('A')) + kDiskBLine + cuttingLines(bNames) + kDiskCLine +
           cuttingLines(catalogueNames('C'));
}

}  // namespace

TEST(ImageInput, ImageThatCannotBeSoughtIsReadAsFromAPath) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::demoImage()).string();
    const std::string fifo = (imageDir.path() / "fifo").string();
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"pipe on standard input", R"(cat "$2" | "$1" /dev/stdin)"},
        {"process substitution", R"("$1" <(cat "$2"))"},
        {"FIFO", R"(mkfifo "$3" && { cat "$2" > "$3" & } && "$1" "$3"; status=$?; rm "$3"; exit $status)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        expectRun(runScript(c.script, {image, fifo}, cwd), 0, demoLines(), "", demoFiles());
    }
}

TEST(ImageInput, EndlessPipeIsCopiedOnlyAsFarAsTheReaderCanRead) {
    // `yes` never ends: the copy stops at the reader's limit and the run ends,
    // with the two disk headers that "y\n" makes and nothing recognised.
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    ToolRun run = runScript(R"(yes | "$1" /dev/stdin)", {}, cwd);
    run.image = "/dev/stdin";
    expectRun(run, 0, "", nothingRecognisedLine(run, "0, 0"), {});
}

TEST(ImageInput, ReadErrorsAreReportedOnceAndTheRunGoesOn) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::demoImage()).string();
    const std::string readError = "d88cut: " + shown(image) + ": read error: Input/output error\n";
    // The 1st to 4th reads list the disks (each header read once, exactly),
    // the 5th to 7th fill windows for Disk A, the 8th for Disk B's boot sector
    // and the 9th for the start of its track 39.
    std::vector<std::string> bWithoutDriver = catalogueNames('B');
    bWithoutDriver.erase(bWithoutDriver.begin());
    Files withoutDriver = demoFiles();
    withoutDriver.erase("DRIVER");
    struct Case {
        const char* name;
        const char* when;
        std::string out, err;
        Files files;
    } cases[] = {
        {"every read from the third on fails", "3+", "", readError, {}},
        {"one read fails: the one that holds Disk B's first track of files", "9", demoLines(bWithoutDriver),
         readError + "d88cut: DRIVER: its first sector cannot be read; not written\n", withoutDriver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        const std::string fault = std::string("inject=pread64:error=EIO:when=") + c.when;
        expectRun(
            runScript(kUntracedLeaks + R"(exec strace -o /dev/null -P "$2" -e "$3" "$1" "$2")", {image, fault}, cwd), 1,
            c.out, c.err, c.files);
    }
}

TEST(ImageInput, PipeThatFailsWhileCopiedCannotBeOpened) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::demoImage()).string();
    const std::string fifo = (imageDir.path() / "fifo").string();
    const testimage::ScratchDir cwd;
    expectRun(runScript(kUntracedLeaks + R"(mkfifo "$3" && { cat "$2" > "$3" 2>/dev/null & }
                           strace -o /dev/null -P "$3" -e inject=read:error=EIO "$1" "$3"; status=$?
                           wait; rm "$3"; exit $status)",
                        {image, fifo}, cwd),
              1, "", kOpenFailure + "d88cut: " + shown(fifo) + ": Input/output error\n", {});
}
