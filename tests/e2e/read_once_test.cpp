// d88info reads each byte of an image once: the ranges of its reads of the
// image, as strace sees them, never overlap, on whole and damaged images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/e2e/tool_runner.h"
#include "tests/support/demo_image.h"

using namespace e2e;

namespace {

struct Range {
    std::uint64_t start, end;
};

// The byte ranges that the reads of a trace of one file delivered.
std::vector<Range> readRanges(const std::filesystem::path& trace) {
    std::ifstream in(trace);
    const std::regex pread(R"(^pread64\(\d+, .*, (\d+), (\d+)\)\s+= (\d+)$)");
    std::vector<Range> ranges;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, m, pread)) continue;
        const std::uint64_t at = std::stoull(m[2]), got = std::stoull(m[3]);
        if (got > 0) ranges.push_back({at, at + got});
    }
    return ranges;
}

// "A and B overlap" for the first two reads that share a byte, or "".
std::string firstOverlap(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].start < ranges[i - 1].end) {
            return "[" + std::to_string(ranges[i - 1].start) + ", " + std::to_string(ranges[i - 1].end) + ") and [" +
                   std::to_string(ranges[i].start) + ", " + std::to_string(ranges[i].end) + ")";
        }
    }
    return "";
}

void expectEachByteReadOnce(const Bytes& image, const std::string& what) {
    for (const char* options : {"", "--tracks --json"}) {
        SCOPED_TRACE(what + " " + options);
        const testimage::ScratchDir cwd;
        cwd.write("image.d88", image);
        const ToolRun run = runScript(
            kUntracedLeaks + R"(exec strace -o trace -P image.d88 -e trace=pread64 "$2" $3 image.d88 > /dev/null)",
            {D88INFO_BINARY, options}, cwd);
        const std::vector<Range> ranges = readRanges(cwd.path() / "trace");
        EXPECT_FALSE(ranges.empty());
        EXPECT_EQ("", firstOverlap(ranges)) << run.process.err;
    }
}

}  // namespace

TEST(ReadOnce, NoByteOfAnImageIsReadTwiceByTheCheck) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    expectEachByteReadOnce(testimage::demoImage(), "the demo image");

    using Change = void (*)(testimage::Disk&);
    const struct {
        const char* what;
        Change change;
    } damage[] = {
        {"an absent track and a record cut short",
         [](testimage::Disk& d) {
             d.removeTrack(22);
             d.record(24, 11)->data.resize(10);
         }},
        {"copies of an ID with other data",
         [](testimage::Disk& d) {
             testimage::Record copy = *d.record(5, 3);
             copy.data.assign(copy.data.size(), 0xE5);
             d.track(5)->records.push_back(copy);
             d.track(7)->records.insert(d.track(7)->records.begin() + 2, *d.record(7, 9));
         }},
        {"two tracks that start at one place", [](testimage::Disk& d) { d.trackOffsetFields[1] = 688; }},
        {"a track at the size field, the first byte past the disk",
         [](testimage::Disk& d) { d.trackOffsetFields[5] = 688 + 80 * 16 * 272; }},
        {"a track whose counts run on over the next",
         [](testimage::Disk& d) {
             for (testimage::Record& r : d.track(10)->records) r.sectorCount = 40;
         }},
        {"errors the dump recorded",
         [](testimage::Disk& d) {
             d.record(30, 2)->status = 0xB0;
             d.record(31, 4)->deleted = 0x10;
         }},
    };
    for (const auto& d : damage) {
        std::vector<testimage::Disk> disks = {testimage::demoDisk('A'), testimage::demoDisk('B')};
        d.change(disks[0]);
        expectEachByteReadOnce(testimage::buildImage(disks), d.what);
    }
    // On a disk d88cut does not cut, a walk keeps no record before the next
    // track starts: the walk of a track that another ran on over, when the
    // window has moved past it, still reads nothing again.
    testimage::Disk other = testimage::demoDisk('A');
    testimage::setBootSum(other, 1234);
    for (testimage::Record& r : other.track(10)->records) r.sectorCount = 40;
    expectEachByteReadOnce(testimage::buildImage({other}), "a track of a disk not cut, run on over by the one before");

    const Bytes demo = testimage::demoImage();
    Bytes padded = demo;
    padded.insert(padded.end(), 5000, 0x1A);
    expectEachByteReadOnce(padded, "padding after the last disk");
    Bytes tail = demo;
    tail.insert(tail.end(), 300, 0x41);
    expectEachByteReadOnce(tail, "a piece of a header after the last disk");
    expectEachByteReadOnce(Bytes(demo.begin(), demo.begin() + 500000), "a file cut in the middle of a disk");
    // Records larger than a read window, on two disks: the fingerprints read
    // the data no walk reads, and nothing the walks read.
    const testimage::Disk large = testimage::patternDisk('L', 4, 2, 60000);
    expectEachByteReadOnce(testimage::buildImage({large, large}), "records larger than a read window");
    // Bytes no track holds between two tracks, more than the reader reads
    // ahead: the fingerprints read them, and not the track behind them, which
    // a walk read.
    Bytes gapped = testimage::buildDisk(testimage::demoDisk('A'));
    const auto field = [&gapped](std::size_t at, std::uint32_t add) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{gapped[at + static_cast<std::size_t>(i)]} << (8 * i);
        if (v == 0) return;
        v += add;
        for (int i = 0; i < 4; ++i) gapped[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const std::size_t track1 = 688 + 16 * 272;
    gapped.insert(gapped.begin() + static_cast<std::ptrdiff_t>(track1), 200000, 0x00);
    field(0x1C, 200000);
    for (std::size_t t = 1; t < 164; ++t) field(0x20 + 4 * t, 200000);
    expectEachByteReadOnce(gapped, "bytes no track holds between two tracks");
    // A disk whose size field is 0 lists its header again: it is read once.
    testimage::Disk stuck = testimage::demoDisk('B');
    stuck.sizeField = 0;
    expectEachByteReadOnce(testimage::buildImage({testimage::demoDisk('A'), stuck}), "a disk whose size field is 0");
}

TEST(ReadOnce, NoByteOfARealImageIsReadTwiceByTheCheck) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const std::filesystem::path dir = D88CUT_REAL_IMAGES_DIR;
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no real images at " << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".d88" && ext != ".d77") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expectEachByteReadOnce(image, entry.path().filename().string());
    }
}
