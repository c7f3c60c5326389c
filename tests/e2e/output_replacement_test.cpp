// Each output is replaced whole or left as it was: never written through
// whatever stands at its name, never left half written, never mixed with
// another run's, and no temporary file stays behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/e2e/tool_runner.h"
#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const testimage::Bytes kVictim = testimage::bytesOf("bytes that must stay as they are");

// A Disk A whose sectors hold the pattern of 'Z': its files differ from the
// demo Disk A's in every byte group.
testimage::Bytes otherDiskA() {
    testimage::Disk disk = testimage::formattedDisk('Z');
    testimage::setBootSum(disk, testimage::kDiskASum);
    return testimage::buildImage({disk});
}

std::string diskALines() { return kDiskALine + cuttingLines(catalogueNames('A')); }

bool runBash(const std::string& script, const std::vector<std::string>& args = {}) {
    const testimage::ScratchDir cwd;
    std::vector<std::string> argv = {"bash", "-c", script, "bash"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testimage::runProcess("/bin/bash", argv, cwd.path()).status == 0;
}

// A file system mounted at a fresh directory while the object lives; not
// mounted where the system refuses (no root, no such file system).
class Mount {
public:
    Mount(const std::string& mountScript, const std::string& options) {
        mounted_ = testimage::hasPosixShell() && runBash(mountScript, {dir_.path().string(), options});
    }
    ~Mount() {
        if (mounted_) runBash(R"(umount "$1" || fusermount -u "$1" || umount -l "$1")", {dir_.path().string()});
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool mounted() const { return mounted_; }
    const fs::path& path() const { return dir_.path(); }

private:
    testimage::ScratchDir dir_;
    bool mounted_ = false;
};

}  // namespace

TEST(OutputReplacement, WhatStandsAtAnOutputNameIsReplacedNeverWrittenThrough) {
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    struct Case {
        const char* name;
        const char* output;
        bool posixOnly;
        // Plants something at `at`; `elsewhere` holds "victim", which must stay.
        void (*plant)(const fs::path& at, const fs::path& victim);
    } cases[] = {
        {"a symbolic link to a file outside", "MUS100", true,
         [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }},
        {"a hard link to a backup", "MUS101", false,
         [](const fs::path& at, const fs::path& victim) { fs::create_hard_link(victim, at); }},
        {"a dangling symbolic link", "MUS102", true,
         [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim.parent_path() / "none", at); }},
        {"a symbolic link to a full device", "MUS103", true,
         [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/full", at); }},
        {"a FIFO, which would block the run", "MUS108", true,
         [](const fs::path& at, const fs::path&) { ASSERT_TRUE(runBash(R"(mkfifo "$1")", {at.string()})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (caseHasNoCounterpart(c.posixOnly && !testimage::hasPosixShell(), c.name)) continue;
        const testimage::ScratchDir cwd, elsewhere;
        const fs::path victim = elsewhere.write("victim", kVictim);
        c.plant(cwd.path() / c.output, victim);
        expectRun(runTool({"d88cut", image}, cwd), 0, diskALines(), "", catalogueFiles('A'));
        EXPECT_TRUE(testimage::sameBytes(kVictim, testimage::readFile(victim)));
        EXPECT_FALSE(fs::exists(elsewhere.path() / "none"));
    }
}

// A loop device of the image, detached however the test ends.
class LoopDevice {
public:
    explicit LoopDevice(const std::string& file) {
        const testimage::ScratchDir cwd;
        // The name is what losetup prints on standard output; what it says on
        // standard error is the reason when it refuses.
        const testimage::ProcessResult made =
            testimage::runProcess("/bin/bash", {"bash", "-c", R"(losetup -f --show "$1")", "bash", file}, cwd.path());
        if (made.status == 0 && made.out.rfind("/dev/", 0) == 0) {
            name_ = made.out.substr(0, made.out.find('\n'));
        } else {
            refusal_ = made.err.empty() ? made.out : made.err;
        }
    }
    ~LoopDevice() {
        if (!name_.empty()) runBash(R"(losetup -d "$1")", {name_});
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& name() const { return name_; }
    const std::string& refusal() const { return refusal_; }

private:
    std::string name_, refusal_;
};

TEST(OutputReplacement, LinkToALoopDeviceOfTheImageIsReplaced) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir imageDir, cwd;
    testimage::Bytes bytes = testimage::buildImage({testimage::demoDisk('A')});
    // Whole 512-byte sectors, so that the loop device holds every byte.
    bytes.resize((bytes.size() + 511) / 512 * 512, 0);
    const std::string image = imageDir.write("image.d88", bytes).string();
    const LoopDevice loop(image);
    if (loop.name().empty()) GTEST_SKIP() << "losetup refused a loop device: " << loop.refusal();
    ASSERT_TRUE(testimage::sameBytes(bytes, testimage::readFile(loop.name()))) << "the device is not the image";
    fs::create_symlink(loop.name(), cwd.path() / "MUS100");
    expectRun(runTool({"d88cut", image}, cwd), 0, diskALines(), "", catalogueFiles('A'));
    EXPECT_TRUE(testimage::sameBytes(bytes, testimage::readFile(image)));
}

TEST(OutputReplacement, FullFileSystemLeavesTheEarlierFilesAsTheyWere) {
    if (!testimage::canMount()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    const std::string other = imageDir.write("other.d88", otherDiskA()).string();
    // 16 pages: room for the first run's nine files, then filled up.
    const Mount tmpfs(R"(mount -t tmpfs -o "$2" tmpfs "$1")", "size=64k");
    ASSERT_TRUE(tmpfs.mounted());
    expectRun(runTool({"d88cut", image}, tmpfs.path()), 0, diskALines(), "", catalogueFiles('A'));
    runBash(R"(cat /dev/zero > "$1/filler" 2>/dev/null)", {tmpfs.path().string()});
    const testimage::Bytes filler = testimage::readFile(tmpfs.path() / "filler");

    std::string err;
    for (const std::string& name : catalogueNames('A')) err += "d88cut: " + name + ": No space left on device\n";
    Files files = catalogueFiles('A');
    files["filler"] = filler;
    expectRun(runTool({"d88cut", other}, tmpfs.path()), 1, diskALines(), err, files);
}

TEST(OutputReplacement, SignalMidRunLeavesEachFileOldOrNewWhole) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    // The count of writes below is the files' own: the sanitizers' runtime
    // makes writes of its own (into a pipe, to probe memory).
    if (D88CUT_SANITIZED) GTEST_SKIP() << "the sanitizers' runtime writes too, which the count would take for files";
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    const std::string other = imageDir.write("other.d88", otherDiskA()).string();
    // Standard output goes to a file, so it is held until the end: the n-th
    // write is the n-th file's.
    struct Case {
        const char* signal;
        int status;
        int write;
    } cases[] = {{"SIGTERM", 128 + 15, 1}, {"SIGINT", 128 + 2, 3},   {"SIGHUP", 128 + 1, 9},
                 {"SIGQUIT", 128 + 3, 2},  {"SIGALRM", 128 + 14, 4}, {"SIGUSR1", 128 + 10, 5},
                 {"SIGUSR2", 128 + 12, 6}, {"SIGXCPU", 128 + 24, 7}, {"SIGVTALRM", 128 + 26, 8},
                 {"SIGPROF", 128 + 27, 9}, {"SIGPIPE", 128 + 13, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const testimage::ScratchDir cwd;
        ASSERT_EQ(0, runTool({"d88cut", other}, cwd).process.status);
        const std::string fault = "inject=write:signal=" + std::string(c.signal) + ":when=" + std::to_string(c.write);
        Files files = catalogueFiles('A', 'Z');
        const Files fresh = catalogueFiles('A');
        const std::vector<std::string> names = catalogueNames('A');
        for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(c.write); ++i) files[names[i]] = fresh.at(names[i]);
        // No core file of SIGQUIT or SIGXCPU among the files.
        expectRun(runScript(kUntracedLeaks + R"(ulimit -c 0; exec strace -o /dev/null -e "$3" "$1" "$2")",
                            {image, fault}, cwd),
                  c.status, "", "", files);
    }
}

// Temporary names that earlier runs of the same process number left are
// stepped over, up to 100 of them; past that the file fails, and what stood
// there stays.
TEST(OutputReplacement, StaleTemporaryNamesAreSteppedOverUpToAHundred) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (runScript("unshare -p -f true", {}, testimage::ScratchDir()).process.status != 0) {
        GTEST_SKIP() << "unshare cannot make a PID namespace here";
    }
    const testimage::ScratchDir imageDir;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    for (const int stale : {99, 100}) {
        SCOPED_TRACE(stale);
        const testimage::ScratchDir cwd;
        // In a fresh PID namespace the run is process 2, under the shell.
        Files files = catalogueFiles('A');
        for (int n = 0; n < stale; ++n) {
            const std::string name = ".MUS100.d88cut-2-" + std::to_string(n);
            cwd.write(name, kVictim);
            files[name] = kVictim;
        }
        std::string err;
        if (stale == 100) {
            files.erase("MUS100");
            err = std::string("d88cut: MUS100: ") + std::strerror(EEXIST) + "\n";
        }
        expectRun(runScript(R"(unshare -p -f sh -c '"$1" "$2"; exit $?' sh "$1" "$2")", {image}, cwd),
                  stale == 100 ? 1 : 0, diskALines(), err, files);
    }
}

// A new file has the permissions a new file gets, whatever the old one had.
TEST(OutputReplacement, NewFilesTakeTheUmask) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir imageDir, cwd;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    cwd.write("MUS100", kVictim);
    fs::permissions(cwd.path() / "MUS100", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    ASSERT_EQ(0, runScript(R"(umask 027; "$1" "$2")", {image}, cwd).process.status);
    for (const std::string& name : catalogueNames('A')) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::status(cwd.path() / name).permissions());
    }
}

// A signal the run was started to ignore (nohup) stays ignored: SIGHUP at the
// first write ends nothing.
TEST(OutputReplacement, IgnoredHangupStaysIgnored) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir imageDir, cwd;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    expectRun(runScript(kUntracedLeaks +
                            R"(trap '' HUP; exec strace -o /dev/null -e inject=write:signal=SIGHUP:when=1 "$1" "$2")",
                        {image}, cwd),
              0, diskALines(), "", catalogueFiles('A'));
}

// A file size limit fails each write that passes it, as a full disk does: the
// file fails, its temporary file goes, the old file stays and the run goes on.
TEST(OutputReplacement, FileSizeLimitFailsEachFileAndLeavesTheOldOne) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir imageDir, cwd;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    const std::string other = imageDir.write("other.d88", otherDiskA()).string();
    ASSERT_EQ(0, runTool({"d88cut", other}, cwd).process.status);
    std::string err;
    for (const std::string& name : catalogueNames('A')) err += "d88cut: " + name + ": File too large\n";
    // 1 KiB: each file of Disk A is 1,280 bytes.
    expectRun(runScript(R"(ulimit -f 1; "$1" "$2")", {image}, cwd), 1, diskALines(), err, catalogueFiles('A', 'Z'));
}

// A name already taken, by a live temporary file of another run with the same
// process number (another PID namespace sharing the folder): a signal that
// comes as the exclusive create fails removes nothing of it.
TEST(OutputReplacement, SignalAtATakenTemporaryNameLeavesTheOtherRunsFile) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir probe;
    if (runScript("unshare -p -f true", {}, probe).process.status != 0) {
        GTEST_SKIP() << "unshare cannot make a PID namespace here";
    }
    const testimage::ScratchDir imageDir, cwd;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    // In a fresh PID namespace the run's number is small: every small number's
    // first temporary name of MUS100 is taken, and only creates of those names
    // are traced, so the signal comes at the create that fails.
    const ToolRun run = runScript(kUntracedLeaks + R"(
        traced=()
        for n in $(seq 1 32); do
          printf "another run's" > ".MUS100.d88cut-$n-0"; traced+=(-P ".MUS100.d88cut-$n-0")
        done
        # strace says how it resolved each name; only the run's own words are kept.
        said=$(mktemp)
        unshare -p -f strace -o /dev/null "${traced[@]}" -e inject=openat:signal=SIGTERM:when=1 "$1" "$2" 2>"$said"
        status=$?
        grep -v '^strace: Requested path' "$said" >&2; rm -f "$said"
        exit $status)",
                                  {image}, cwd);
    Files files;
    for (int n = 1; n <= 32; ++n) {
        files[".MUS100.d88cut-" + std::to_string(n) + "-0"] = testimage::bytesOf("another run's");
    }
    expectRun(run, 128 + 15, "", "", files);
}

TEST(OutputReplacement, TwoRunsAtOnceLeaveEachFileWholeFromOneImage) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir imageDir, cwd;
    const std::string image = imageDir.write("image.d88", testimage::buildImage({testimage::demoDisk('A')})).string();
    const std::string other = imageDir.write("other.d88", otherDiskA()).string();
    const ToolRun run = runScript(R"(for i in $(seq 20); do
                                       "$1" "$2" >/dev/null & first=$!
                                       "$1" "$3" >/dev/null & second=$!
                                       wait $first && wait $second || exit 1
                                     done)",
                                  {image, other}, cwd);
    ASSERT_EQ(0, run.process.status) << run.process.err;
    const Files one = catalogueFiles('A'), two = catalogueFiles('A', 'Z');
    ASSERT_EQ(one.size(), run.files.size()) << "a stray file";
    for (const auto& [name, bytes] : run.files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, one.count(name));
        EXPECT_TRUE(bytes == one.at(name) || bytes == two.at(name)) << "a file made of both images";
    }
}
