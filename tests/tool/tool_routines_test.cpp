// The tool's routines in process, beyond what the built-in catalogue asks of
// them: skips, rows past the end, and a run that finds the reader set otherwise.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "platform/output_platform.h"
#include "platform/platform_file.h"
#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"
#include "tests/support/in_process_run.h"
#include "tests/support/platform.h"
#include "tests/support/scratch_dir.h"
#include "tool/common/catalogue.h"
#include "tool/common/console.h"
#include "tool/d88cut/cut_file.h"
#include "tool/d88cut/image_guard.h"
#include "tool/d88cut/output_file.h"

using testimage::Bytes;

namespace {

// The system's own calls, for the replacements to call.
std::int64_t (*writeSystem)(int, const std::uint8_t*, std::size_t) = nullptr;
// Both pointers are null until the partial-writes test fills them, so the replacements that call
// through them work only after that.
bool (*closeSystem)(int) = nullptr;

// The caller keeps from + count within the size of the bytes; the range is not checked here.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Opens `disk` as the tool's image and works in a scratch directory.
class CutFileTest : public ::testing::Test {
protected:
    // Each test builds its own one-disk image, so a test can damage the disk first and then open
    // it. The sector range is set here because the test calls cutFile directly, without the run
    // that would otherwise set it.
    void openDisk(const testimage::Disk& disk) {
        ASSERT_TRUE(image_.open(imageDir_.write("image.d88", testimage::buildImage({disk})).u8string().c_str()));
        ASSERT_TRUE(image_.selectDisk(0));
        image_.setSectorRange(1, 16);
    }
    // Output names are given without a directory, so the current directory decides where the files
    // land.
    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(cwd_.path());
    }
    // Runs before the members are destroyed, so the scratch directory is no longer the current one
    // when its object goes.
    void TearDown() override { std::filesystem::current_path(home_); }
    // Gathers the parts of a run anew for each call around the fixture's one reader, buffer and
    // console, so a test can cut several times from the disk it opened.
    CutResult cut(const char* name, int track, int c, int h, int r, int n, int skip, int length) {
        CutRun run{image_,       buffer_.data(),
                   console_,     systemOutputCalls(),
                   ImageGuard(), ReadErrorReport(image_, "image.d88", console_)};
        return cutFile(run, name, track, c, h, r, n, skip, length);
    }
    Bytes output(const char* name) const { return testimage::readFile(cwd_.path() / name); }

private:
    testimage::ScratchDir imageDir_, cwd_;
    std::filesystem::path home_;
    D88Image image_;
    // As large as the tool's own transfer buffer, 327,680 bytes, while the longest request in
    // these tests is a skip of 300 and a length of 300.
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kTransferBufferSize);
    Console console_{stdout, "d88cut"};
};

}  // namespace

TEST_F(CutFileTest, SkipLeavesOutTheFrontOfTheSpan) {
    openDisk(testimage::formattedDisk('S'));
    const Bytes span = testimage::concat({testimage::sectorPattern('S', 20, 5), testimage::sectorPattern('S', 20, 6)});
    // Track 20 is cylinder 10, head 0. Skipping 100 bytes and writing 300 takes 400 bytes of
    // input, so the span runs through all 256 bytes of sector 5 and 144 of sector 6.
    ASSERT_EQ(CutResult::Written, cut("OUT", 20, 10, 0, 5, 1, 100, 300));
    EXPECT_TRUE(testimage::sameBytes(slice(span, 100, 300), output("OUT")));
}

TEST_F(CutFileTest, SkipBeyondWhatWasReadWritesOnlyWhatFollowsIt) {
    testimage::Disk disk = testimage::formattedDisk('S');
    disk.record(20, 6)->data.clear();  // the span ends after R 5
    openDisk(disk);
    const Bytes first = testimage::sectorPattern('S', 20, 5);
    // Only the 256 bytes of sector 5 can be read. A skip of 100 leaves 156 of the 300 bytes asked
    // for, and a skip of 256 or more leaves none, which still counts as Written and gives an empty
    // file.
    struct Case {
        int skip;
        Bytes expected;
    } cases[] = {
        {100, slice(first, 100, 156)},
        {256, {}},
        {300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        // The cases share one output name, so the second also shows that the 156 bytes of the
        // first are replaced and not kept.
        ASSERT_EQ(CutResult::Written, cut("OUT", 20, 10, 0, 5, 1, c.skip, 300));
        EXPECT_TRUE(testimage::sameBytes(c.expected, output("OUT")));
    }
}

TEST(Catalogue, FilesInTheOrderCutAndNonePastTheEnd) {
    // Disk 1 has a fixed file at index 0, so its rows start at index 1 while their names still
    // count from 0: index 1 is MUS200, index 7 is MUS206, and index 8 is past its seven rows.
    struct Case {
        int disk;
        int index;
        const char* name;  // nullptr: no such file
        int track, sector, length;
    } cases[] = {
        {0, -1, nullptr, 0, 0, 0},      {0, 0, "MUS100", 20, 5, 1280}, {0, 8, "MUS108", 24, 13, 1280},
        {0, 9, nullptr, 0, 0, 0},       {1, 0, "DRIVER", 39, 1, 1792}, {1, 1, "MUS200", 39, 13, 1280},
        {1, 7, "MUS206", 43, 11, 1280}, {1, 8, nullptr, 0, 0, 0},      {2, 9, "MUS309", 70, 1, 1280},
        {2, 10, nullptr, 0, 0, 0},      {2, 1000, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disk " << c.disk << ", file " << c.index);
        CatalogueFile file;
        ASSERT_EQ(c.name != nullptr, catalogueFile(kKnownDisks[c.disk], c.index, file));
        // A false return leaves the file unfilled, so its fields are read only when a name is
        // expected.
        if (c.name == nullptr) continue;
        EXPECT_STREQ(c.name, file.name);
        EXPECT_EQ(c.track, file.entry.track);
        EXPECT_EQ(c.sector, file.entry.sector);
        EXPECT_EQ(0, file.entry.skip);
        EXPECT_EQ(c.length, file.entry.length);
    }
}

TEST(RunInProcess, RunSetsTheSectorRangeWhateverItWas) {
    const testimage::ScratchDir imageDir, cwd;
    const std::filesystem::path path = imageDir.write("demo.d88", testimage::demoImage());
    ASSERT_EQ(0, sweep::runInProcess(path, cwd.path()));
    const auto reference = sweep::takeFiles(cwd.path());
    // The range survives open and close; the run must set its own.
    D88Image reader;
    // MUS100 covers sectors 5 to 9 of its track, so a run that kept this narrower range could not
    // read it as the reference run did.
    reader.setSectorRange(3, 8);
    ASSERT_EQ(0, sweep::runInProcess(path, cwd.path(), reader));
    EXPECT_EQ(reference, sweep::takeFiles(cwd.path()));
}

namespace {

// Writes of at most one byte: the loop must go on until all are written.
std::int64_t writeOneByte(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    // A request for 600 bytes is answered with 1, so the caller has to advance by the returned
    // count and ask again.
    return count == 0 ? 0 : writeSystem(descriptor, bytes, 1);
}
// errno is left alone here, so the EIO expected for this case has to come from writeOutputFile
// itself.
std::int64_t writeNothing(int, const std::uint8_t*, std::size_t) { return 0; }
std::int64_t writeToFullDisk(int, const std::uint8_t*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
// Closes, as the system does, and says it failed (as NFS may, at the close).
bool closeFailing(int descriptor) {
    // The real close comes first so that the descriptor is released; errno is set afterwards,
    // since the close could change it.
    closeSystem(descriptor);
    errno = EIO;
    return false;
}

}  // namespace

TEST(OutputFile, PartialWritesMakeAWholeFileAndFailuresLeaveTheOldOne) {
    // Set before the table is built, because the table copies closeSystem and writeSystem by value
    // and the replacements call through them.
    writeSystem = systemOutputCalls().writeSome;
    closeSystem = systemOutputCalls().close;
    const Bytes fresh = testimage::sectorPattern('N', 1, 1, 600);
    const Bytes old = testimage::bytesOf("the file as it was");
    struct Case {
        const char* name;
        OutputCalls calls;
        OutputResult result;
        int error;
    } cases[] = {
        {"one byte a write", {writeOneByte, closeSystem}, OutputResult::Written, 0},
        {"a write that writes nothing", {writeNothing, closeSystem}, OutputResult::Failed, EIO},
        {"a full disk", {writeToFullDisk, closeSystem}, OutputResult::Failed, ENOSPC},
        {"a close that fails", {writeSystem, closeFailing}, OutputResult::Failed, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so the file count below sees only what that case left.
        const testimage::ScratchDir cwd;
        const std::filesystem::path home = std::filesystem::current_path();
        std::filesystem::current_path(cwd.path());
        cwd.write("OUT", old);
        int error = 0;
        OutputResult result;
        result = writeOutputFile("OUT", fresh.data(), fresh.size(), ImageGuard(), c.calls, error);
        // Goes back before the checks, because a failing ASSERT returns at once and would leave
        // the process in the scratch directory.
        std::filesystem::current_path(home);
        EXPECT_EQ(c.result, result);
        // The error value is compared only for failures; a success is judged by its result and the
        // file's bytes.
        if (c.error != 0) {
            EXPECT_EQ(c.error, error);
        }
        const auto files = testimage::directoryContents(cwd.path());
        ASSERT_EQ(1u, files.size()) << "a temporary file stayed";
        EXPECT_TRUE(testimage::sameBytes(c.result == OutputResult::Written ? fresh : old, files.at("OUT")));
    }
}

TEST(OutputFile, TemporaryNamesTakenAlreadyAreSteppedOverUpToABound) {
    // Names a killed earlier process of the same number may have left.
    const testimage::ScratchDir cwd;
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    const Bytes fresh = testimage::bytesOf("new");
    // Repeats the pattern writeOutputFile uses for its temporary names, so the two must change
    // together. For process 1234 the first name is .OUT.d88cut-1234-0.
    const std::string stale = ".OUT.d88cut-" + std::to_string(processNumber()) + "-";
    // Numbers 0 to 4 are taken, so the write has to move on to a later number and still succeed.
    for (int i = 0; i < 5; ++i) cwd.write(stale + std::to_string(i), {});
    int error = 0;
    const OutputResult stepped =
        writeOutputFile("OUT", fresh.data(), fresh.size(), ImageGuard(), systemOutputCalls(), error);
    // These come after the first call, so they add to the file count at the end but have no part
    // in that call's result.
    for (int i = 5; i < 100; ++i) cwd.write(stale + std::to_string(i), {});
    cwd.write("OUT2", testimage::bytesOf("old"));
    // Here every number from 0 to 99 is taken before the call, which must then give up and leave
    // the old OUT2 in place.
    for (int i = 0; i < 100; ++i)
        cwd.write(".OUT2.d88cut-" + std::to_string(processNumber()) + "-" + std::to_string(i), {});
    const OutputResult refused =
        writeOutputFile("OUT2", fresh.data(), fresh.size(), ImageGuard(), systemOutputCalls(), error);
    std::filesystem::current_path(home);
    EXPECT_EQ(OutputResult::Written, stepped);
    EXPECT_TRUE(testimage::sameBytes(fresh, testimage::readFile(cwd.path() / "OUT")));
    EXPECT_EQ(OutputResult::Failed, refused);
    EXPECT_EQ(EEXIST, error);
    EXPECT_TRUE(testimage::sameBytes(testimage::bytesOf("old"), testimage::readFile(cwd.path() / "OUT2")));
    // OUT and OUT2 plus a hundred stale names for each: the refused write adds no further
    // temporary file and removes none of those it found.
    EXPECT_EQ(2u + 200u, testimage::directoryContents(cwd.path()).size());
}

TEST(ImageGuard, NamesTheLastPartOfAPathAndFoldsOnlyAsciiLetters) {
    EXPECT_STREQ("c.d88", baseNameOf("a/b/c.d88"));
    EXPECT_STREQ("c.d88", baseNameOf("c.d88"));
    // A backslash separates parts as a slash does, and a path that ends in a separator has an
    // empty last part.
    EXPECT_STREQ("b", baseNameOf("a\\b"));
    EXPECT_STREQ("", baseNameOf("dir/"));
    // The bytes C3 89 and C3 A9 are the two cases of one accented letter in UTF-8, and [ and {
    // differ by 0x20 just as A and a do. Neither pair may be folded, which a plain test of that
    // bit would get wrong.
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"MUS100", "mus100", true},
        {"MUS100", "MUS100", true},
        {"MUS100", "mus1000", false},
        {"MUS10", "MUS100", false},
        {"MUS100", "MUS101", false},
        {"\xC3\x89", "\xC3\xA9", false},
        {"[", "{", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(c.same, sameIgnoringAsciiCase(c.a, c.b));
        // Asked both ways round, so the shorter name is tried as the first argument and as the
        // second.
        EXPECT_EQ(c.same, sameIgnoringAsciiCase(c.b, c.a));
    }
}

TEST(ImageGuard, TellsTheImageByItsFoldedNameSizeAndTimeWhereIdentityFails) {
    // On FAT through FUSE without use_ino each spelling has an identity of its
    // own; here two files stand for the two spellings of one.
    if (testimage::foldsCase()) GTEST_SKIP() << "needs a file system on which two spellings are two files";
    const testimage::ScratchDir cwd, elsewhere;
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    const Bytes bytes = testimage::bytesOf("the image's bytes");
    cwd.write("mus100", bytes);
    cwd.write("MUS100", bytes);
    cwd.write("MUS101", bytes);
    // Twenty bytes against the seventeen of the other files, so the size differs even after the
    // times are made equal.
    cwd.write("MUS102", testimage::bytesOf("other bytes, as many"));
    elsewhere.write("mus100", bytes);
    const auto when = std::filesystem::last_write_time("mus100");
    // With all times equal, a case that must answer false can do so only by its name, its size or
    // its directory.
    for (const char* name : {"MUS100", "MUS101", "MUS102"}) std::filesystem::last_write_time(name, when);
    std::filesystem::last_write_time(elsewhere.path() / "mus100", when);
    const auto statusOf = [](const char* path) { return statusOfName(path, true).file; };
    const std::string here = (cwd.path() / "mus100").string();
    const std::string there = (elsewhere.path() / "mus100").string();
    // A guard's name and status may come from different files. The case of another size pairs the
    // name mus102 with the status of mus100, so the folded name matches MUS102 and only the size
    // tells them apart.
    struct Case {
        const char* name;
        ImageGuard guard;
        const char* output;
        bool isImage;
    } cases[] = {
        {"the image by its own name", ImageGuard("mus100", statusOf("mus100")), "mus100", true},
        {"another spelling, same size and time", ImageGuard("mus100", statusOf("mus100")), "MUS100", true},
        {"by a path to the current directory", ImageGuard(here.c_str(), statusOf("mus100")), "MUS100", true},
        {"through ./", ImageGuard("./mus100", statusOf("mus100")), "MUS100", true},
        {"another name", ImageGuard("mus100", statusOf("mus100")), "MUS101", false},
        {"another size", ImageGuard("mus102", statusOf("mus100")), "MUS102", false},
        {"an image in another directory", ImageGuard(there.c_str(), statusOf(there.c_str())), "MUS100", false},
        {"nothing at the name", ImageGuard("mus100", statusOf("mus100")), "MUS109", false},
    };
    std::vector<bool> answers;
    // The names are relative, so the guards are asked while the scratch directory is still
    // current; the answers are compared after the return.
    for (const Case& c : cases) answers.push_back(c.guard.isImage(c.output));
    // MUS100 now differs from mus100 in time alone, by more than a file system with coarse time
    // stamps would round away.
    std::filesystem::last_write_time("MUS100", when + std::chrono::seconds(5));
    const bool afterTouch = ImageGuard("mus100", statusOf("mus100")).isImage("MUS100");
    std::filesystem::current_path(home);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].isImage, answers[i]);
    }
    EXPECT_FALSE(afterTouch) << "another modification time";
}
