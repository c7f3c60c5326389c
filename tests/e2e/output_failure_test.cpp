// Outputs that cannot be written, and outputs that are the image itself.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/e2e/tool_runner.h"
#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Stands in a Files map for the content of a directory or a symbolic link, so that an expected
// listing can say that such an entry is still there and was not replaced by a file.
const testimage::Bytes kNotRegular = testimage::bytesOf("<not a regular file>");

// What the system says when a file is put in the place of a directory: "Is a
// directory" on Linux, "Permission denied" (access denied) on Windows.
std::string directoryReplaced() { return std::strerror(testimage::hasPosixFiles() ? EISDIR : EACCES); }

}  // namespace

TEST(OutputFailure, UnwritableOutputsAreReportedAndTheRunGoesOn) {
    const testimage::ScratchDir imageDir;
    const std::string image =
        imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A'), testimage::demoDisk('B')}))
            .string();
    // The same lines are expected in each case, since the line of a file is printed whether or not
    // the file can then be written.
    const std::string lines =
        kDiskALine + cuttingLines(catalogueNames('A')) + kDiskBLine + cuttingLines(catalogueNames('B'));
    // Each fault alone, so that none hides another. A file cannot take the
    // place of a directory; tests may run as root, for whom permissions block
    // nothing.
    struct Case {
        const char* name;
        const char* output;
    } cases[] = {
        {"a directory of that name", "MUS101"},
        {"a directory, the last of a disk", "MUS108"},
        {"a directory, the first of Disk B", "DRIVER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        fs::create_directory(cwd.path() / c.output);
        const std::string reason = directoryReplaced();
        Files files = catalogueFiles('A');
        files.merge(catalogueFiles('B'));
        // Set after both catalogues are in, so that it takes the place of the bytes expected under
        // that name. All other files of both disks must still be written whole.
        files[c.output] = kNotRegular;
        expectRun(runTool({"d88cut", image}, cwd), 1, lines, std::string("d88cut: ") + c.output + ": " + reason + "\n",
                  files);
    }
}

TEST(OutputFailure, ImageIsNeverAnOutput) {
    const testimage::Bytes bytes = testimage::buildImage({testimage::demoDisk('A')});
    struct Case {
        const char* name;
        bool posixOnly;
        // Puts the image where the run finds it; returns the name to give.
        std::string (*place)(const testimage::Bytes& bytes, const fs::path& cwd, const fs::path& elsewhere);
        // Tells what must still stand at MUS100 after the run: the link itself, or a regular file
        // with the bytes of the image.
        bool outputIsLink;
    } cases[] = {
        {"image named like an output in the current directory", false,
         [](const testimage::Bytes& b, const fs::path& cwd, const fs::path&) {
             // Returns a relative name, which the run resolves in its own current directory. The
             // check at the end of the test has to join it to that directory again.
             testimage::writeFile(cwd / "MUS100", b);
             return std::string("MUS100");
         },
         false},
        {"image hard-linked into the current directory", false,
         [](const testimage::Bytes& b, const fs::path& cwd, const fs::path& elsewhere) {
             testimage::writeFile(elsewhere / "image.d88", b);
             // Both names belong to one file but share no part of their paths, so comparing paths
             // would not show that MUS100 is the image.
             fs::create_hard_link(elsewhere / "image.d88", cwd / "MUS100");
             return (elsewhere / "image.d88").string();
         },
         false},
        {"output name a symbolic link to the image", true,
         [](const testimage::Bytes& b, const fs::path& cwd, const fs::path& elsewhere) {
             testimage::writeFile(elsewhere / "image.d88", b);
             fs::create_symlink(elsewhere / "image.d88", cwd / "MUS100");
             return (elsewhere / "image.d88").string();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (caseHasNoCounterpart(c.posixOnly && !testimage::hasPosixFiles(), c.name)) continue;
        const testimage::ScratchDir cwd, elsewhere;
        const std::string image = c.place(bytes, cwd.path(), elsewhere.path());
        Files files = catalogueFiles('A');
        files["MUS100"] = c.outputIsLink ? kNotRegular : bytes;
        // Refusing MUS100 costs that file alone: its line is still printed, the rest of Disk A is
        // written, and the status is 1.
        expectRun(runTool({"d88cut", image}, cwd), 1, kDiskALine + cuttingLines(catalogueNames('A')),
                  "d88cut: MUS100: is the image file itself; not written\n", files);
        // For a link the listing holds just the marker, so the image is read here under its own
        // name to show that nothing went through the link.
        EXPECT_TRUE(testimage::sameBytes(
            bytes, testimage::readFile(fs::path(image).is_absolute() ? fs::path(image) : cwd.path() / image)));
    }
}

namespace {

// A FAT file system in a file, mounted through FUSE while the object lives.
class FatMount {
public:
    // With use_ino, the file system's own inode numbers, one per file whatever
    // the spelling of its name, as a kernel FAT driver gives them; without it
    // (fusefat's default), libfuse gives each spelling a number of its own.
    FatMount(const fs::path& dir, bool useIno) : mountPoint_(dir / "fat") {
        fs::create_directory(mountPoint_);
        const testimage::ScratchDir cwd;
        // The steps are joined with &&, so status 0 means that the file was made, formatted and
        // mounted. The folder and the options are passed as $1 and $2, after the word that bash
        // takes as $0, and so need no quoting of their own in the script.
        mounted_ = testimage::runProcess("/bin/bash",
                                         {"bash", "-c", R"(truncate -s 8M "$1/fat.img" && mkfs.vfat "$1/fat.img" &&
                                                           fusefat -o "$2" "$1/fat.img" "$1/fat")",
                                          "bash", dir.string(), useIno ? "rw+,use_ino" : "rw+"},
                                         cwd.path())
                       .status == 0;
    }
    // Unmounts lazily if the plain unmount fails, for instance while something still uses the
    // mount. The directory given to the constructor must outlive this object, or it would be
    // removed with the file system still mounted in it.
    ~FatMount() {
        const testimage::ScratchDir cwd;
        if (mounted_) {
            testimage::runProcess(
                "/bin/bash",
                {"bash", "-c", R"(fusermount -u "$1" || fusermount -u -z "$1")", "bash", mountPoint_.string()},
                cwd.path());
        }
    }
    // A copy would unmount the same directory a second time.
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    // The constructor does not throw when mounting fails. Check this before using path(), which
    // would then be an ordinary directory whose file system may not fold case.
    bool mounted() const { return mounted_; }
    const fs::path& path() const { return mountPoint_; }

private:
    fs::path mountPoint_;
    bool mounted_ = false;
};

// Relies on the exit status of the shell's own command -v, which is not 0 for a program it cannot
// find.
bool onPath(const char* program) {
    const testimage::ScratchDir cwd;
    return testimage::runProcess("/bin/bash", {"bash", "-c", "command -v \"$1\"", "bash", program}, cwd.path())
               .status == 0;
}

// Needs a directory whose file system folds case. Elsewhere MUS100 would be a new file beside
// mus100, and the refusal expected here would not come.
void expectImageNamedInLowerCaseIsNotWritten(const fs::path& dir) {
    const testimage::Bytes bytes = testimage::buildImage({testimage::demoDisk('A')});
    testimage::writeFile(dir / "mus100", bytes);
    Files files = catalogueFiles('A');
    // The listing gives names as they were created, so the image appears as mus100 and there is no
    // entry MUS100.
    files.erase("MUS100");
    files["mus100"] = bytes;
    expectRun(runTool({"d88cut", "mus100"}, dir), 1, kDiskALine + cuttingLines(catalogueNames('A')),
              "d88cut: MUS100: is the image file itself; not written\n", files);
}

}  // namespace

TEST(OutputFailure, ImageOnAFileSystemThatFoldsCaseIsNeverAnOutput) {
    // Where the scratch directories themselves fold case, the check runs there directly and needs
    // neither root nor FUSE.
    if (testimage::foldsCase()) {
        const testimage::ScratchDir dir;
        expectImageNamedInLowerCaseIsNotWritten(dir.path());
        return;
    }
    if (!testimage::canMountFuse()) GTEST_SKIP() << "mounting FAT through FUSE needs root and /dev/fuse";
    if (!onPath("fusefat") || !onPath("mkfs.vfat") || !onPath("fusermount")) {
        GTEST_SKIP() << "needs fusefat and dosfstools (mkfs.vfat)";
    }
    // With use_ino both spellings share an inode number; without it they do not, so a comparison
    // of inode numbers alone would pass the first round and fail the second.
    for (const bool useIno : {true, false}) {
        SCOPED_TRACE(useIno ? "use_ino" : "no use_ino");
        const testimage::ScratchDir dir;
        // Declared after dir and so destroyed before it: the file system is unmounted before the
        // directory that holds it is removed.
        const FatMount fat(dir.path(), useIno);
        ASSERT_TRUE(fat.mounted());
        expectImageNamedInLowerCaseIsNotWritten(fat.path());
        // The image in a folder, reached by every spelling of the folder and
        // of its name, from every spelling of the folder: never an output.
        fs::create_directory(fat.path() / "SUB");
        const testimage::Bytes bytes = testimage::buildImage({testimage::demoDisk('A')});
        testimage::writeFile(fat.path() / "SUB" / "mus100", bytes);
        // Goes into the folder by one spelling, out again and back in by the other, so the text of
        // the path matches no plain spelling of it.
        const std::string absolute = (fat.path() / "sub" / ".." / "SUB" / "mus100").string();
        struct Case {
            const char* cwd;
            std::string image;
        } cases[] = {
            {"SUB", "../sub/mus100"}, {"SUB", "../sub/MUS100"}, {"SUB", "../SUB/mus100"}, {"SUB", "./mus100"},
            {"sub", "../SUB/mus100"}, {"sub", absolute},        {"sub", "mus100"},        {"Sub", "../sUB/Mus100"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.cwd) + ": " + c.image);
            Files files = catalogueFiles('A');
            files.erase("MUS100");
            files["mus100"] = bytes;
            expectRun(runTool({"d88cut", c.image}, fat.path() / c.cwd), 1,
                      kDiskALine + cuttingLines(catalogueNames('A')),
                      "d88cut: MUS100: is the image file itself; not written\n", files);
            // Clears the outputs so that the next case starts with the image alone. MUS100 must be
            // skipped: on this file system that name is the image, and removing it would delete
            // what the remaining cases read.
            for (const std::string& name : catalogueNames('A')) {
                if (name != "MUS100") fs::remove(fat.path() / "SUB" / name);
            }
        }
        fs::remove_all(fat.path() / "SUB");
    }
}

TEST(OutputFailure, StandardOutputThatCannotBeWrittenFailsTheRun) {
    D88CUT_NEEDS_POSIX_SHELL();
    testimage::Disk shortLast = testimage::demoDisk('A');
    shortLast.record(24, 14)->data.resize(0);  // the last file's warning flushes standard output
    const testimage::ScratchDir imageDir;
    const std::string demo = imageDir.write("demo.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    const std::string damaged = imageDir.write("damaged.d88", testimage::buildImage({shortLast})).string();
    Files damagedFiles = catalogueFiles('A');
    // With one record emptied, reading stops after the first 256 of the 1280 bytes, and the file
    // is kept at that length.
    damagedFiles["MUS108"].resize(256);
    const std::string full = "d88cut: standard output: No space left on device\n";
    struct Case {
        const char* name;
        const char* script;
        std::string image, err;
        // The files are expected in full: losing standard output fails the run but does not stop
        // the cutting.
        Files files;
    } cases[] = {
        {"a full device", R"("$1" "$2" > /dev/full)", demo, full, catalogueFiles('A')},
        {"a full device, failing first in a warning's flush", R"("$1" "$2" > /dev/full)", damaged,
         "d88cut: MUS108: only 256 of 1280 bytes could be read\n" + full, damagedFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        // Standard output is expected empty because the script sends it to /dev/full, so none of
        // it reaches the test.
        expectRun(runScript(c.script, {c.image}, cwd), 1, "", c.err, c.files);
    }
}

// A process started without its standard descriptors gets them on /dev/null
// first: the image, opened next, would otherwise take the number of standard
// error, and the warning about more than 64 disks would be written into it and
// read back as disk 0's header.
TEST(OutputFailure, ClosedStandardDescriptorsAreNeitherTheImageNorAnOutput) {
    D88CUT_NEEDS_POSIX_SHELL();
    std::vector<testimage::Disk> disks = {testimage::demoDisk('C')};
    // Appends 64 copies of Disk A to the one Disk C, 65 disks in all, one more than 64. Disk C is
    // disk 0, so a warning written over its header would show in the files that no other disk
    // provides.
    disks.resize(65, testimage::demoDisk('A'));
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("c_then_64a.d88", testimage::buildImage(disks)).string();
    Files files = catalogueFiles('C');
    // The copies of Disk A all give the same names and bytes, so one set of its files beside those
    // of Disk C is the whole expected listing.
    for (const auto& [name, bytes] : catalogueFiles('A')) files[name] = bytes;
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"standard output and error closed, the image a pipe", R"(cat "$2" | "$1" /dev/stdin >&- 2>&-)"},
        {"all three closed", R"("$1" "$2" <&- >&- 2>&-)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        // With the descriptors closed there is nothing to capture, and the lost lines and warning
        // do not fail the run.
        expectRun(runScript(c.script, {image}, cwd), 0, "", "", files);
    }
}

TEST(OutputFailure, EarlierFilesOfTheSameNameAreOverwritten) {
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::demoImage()).string();
    const testimage::ScratchDir cwd;
    // Longer than the 1280 bytes of the new file, so writing over it without cutting it short
    // would leave a tail of 0x55.
    cwd.write("MUS100", testimage::Bytes(5000, 0x55));
    const ToolRun first = runTool({"d88cut", image}, cwd);
    const ToolRun second = runTool({"d88cut", image}, cwd);
    EXPECT_EQ(0, second.process.status);
    EXPECT_TRUE(testimage::sameBytes(catalogueFiles('A').at("MUS100"), second.files.at("MUS100")));
    // The first run replaces foreign bytes, the second its own files. Equal listings also show
    // that the second run left no further file behind.
    EXPECT_EQ(first.files, second.files);
}
