// Reads of the image that fail: what arrived before the fault is used, the
// first fault is kept for the caller, and a fresh open starts clean.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "d88/image_file.h"
#include "tests/d88/reader_fixture.h"
#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"
#include "tests/support/failing_source.h"
#include "tests/support/scratch_dir.h"

using testimage::Bytes;

using testimage::FailingSource;
using testimage::failingSource;

TEST(ReadFault, FirstFaultIsKeptAndWhatArrivedBeforeItIsUsed) {
    testimage::Layout layout;
    const Bytes image = testimage::demoImage(&layout);
    std::uint8_t sector[256];
    struct Case {
        const char* name;
        std::size_t failFrom;
        int disks;
        bool bootOfDiskA;
    } cases[] = {
        {"inside the second disk header", layout.diskOffsets[1] + 100, 1, true},
        {"inside a record header of Disk A's boot track", layout.recordOffsets[1] + 8, 1, false},
        {"beyond the image", image.size() + 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingSource source{&image, c.failFrom};
        D88Image reader;
        ASSERT_TRUE(reader.openSource(failingSource(source)));
        EXPECT_EQ(c.disks, reader.diskCount());
        ASSERT_TRUE(reader.selectDisk(0));
        // Reads fail from the fault on: in the second case R 1 stands before
        // it and R 2 across it.
        EXPECT_EQ(c.bootOfDiskA ? 256 : 0, reader.readSector(0, 0, 0, 2, 1, sector, 256));
        EXPECT_EQ(256, reader.readSector(0, 0, 0, 1, 1, sector, 256));
        const bool faulted = c.failFrom <= image.size();
        EXPECT_EQ(faulted ? EIO : 0, reader.readError());
    }
}

TEST(ReadFault, OpenStartsWithNoFault) {
    const Bytes image = testimage::demoImage();
    FailingSource source{&image, 1000};
    D88Image reader;
    ASSERT_TRUE(reader.openSource(failingSource(source)));
    ASSERT_TRUE(reader.selectDisk(0));
    std::uint8_t sector[256];
    EXPECT_EQ(0, reader.readSector(20, 10, 0, 1, 1, sector, 256));
    EXPECT_EQ(EIO, reader.readError());

    const testimage::ScratchDir dir;
    ASSERT_TRUE(reader.open(dir.write("image.d88", image).u8string().c_str()));
    EXPECT_EQ(0, reader.readError());
    ASSERT_TRUE(reader.selectDisk(0));
    EXPECT_EQ(256, reader.readSector(20, 10, 0, 1, 1, sector, 256));
}

TEST(ReadFault, ShortReadsGiveWhatWholeReadsGive) {
    // A source that gives at most a few bytes a read, as a pipe or a network
    // file may: the reader asks again, and finds the same disks and sectors.
    testimage::Layout layout;
    const Bytes image = testimage::demoImage(&layout);
    for (const std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{4095}}) {
        SCOPED_TRACE(most);
        FailingSource source{&image, image.size() + 1};
        source.mostAtOnce = most;
        D88Image shortReads, whole;
        ASSERT_TRUE(shortReads.openSource(failingSource(source)));
        ASSERT_TRUE(whole.openSource(memorySource(image.data(), image.size())));
        ASSERT_EQ(3, shortReads.diskCount());
        EXPECT_GE(source.reads, static_cast<long>(3 * 688 / most));  // the reads did come short
        for (int disk = 0; disk < 3; ++disk) {
            ASSERT_TRUE(shortReads.selectDisk(disk));
            ASSERT_TRUE(whole.selectDisk(disk));
            for (const int track : {0, 20, 39, 79}) {
                std::uint8_t a[4096] = {}, b[4096] = {};
                EXPECT_EQ(whole.readSectors(track, track / 2, track % 2, 1, 1, b, 4096),
                          shortReads.readSectors(track, track / 2, track % 2, 1, 1, a, 4096));
                EXPECT_TRUE(testimage::sameBytes(Bytes(b, b + 4096), Bytes(a, a + 4096)));
            }
        }
        EXPECT_EQ(0, shortReads.readError());
    }
}

TEST(ReadCost, ReadAheadFetchesNoByteTwiceAndWindowsStay) {
    // Bytes fetched once (here at 5000) stop a later read-ahead short of them;
    // a read that goes back to a window still kept asks the file nothing.
    Bytes bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
    FailingSource source{&bytes, bytes.size() + 1};
    ImageFile file;
    ASSERT_TRUE(file.adopt(failingSource(source)));
    std::uint8_t got[16];
    ASSERT_TRUE(file.seekTo(5000));
    ASSERT_EQ(16u, file.read(got, 16));
    ASSERT_TRUE(file.seekTo(100000));
    ASSERT_EQ(16u, file.read(got, 16));
    ASSERT_TRUE(file.seekTo(4000));
    ASSERT_EQ(16u, file.read(got, 16));
    EXPECT_EQ(bytes[4000], got[0]);
    ASSERT_EQ(3u, source.asked.size());
    EXPECT_EQ(4000u, source.asked[2].first);
    EXPECT_EQ(1000u, source.asked[2].second) << "the fill from 4000 stops where the one at 5000 began";
    for (const std::uint64_t back : {std::uint64_t{5000}, std::uint64_t{100000}}) {
        ASSERT_TRUE(file.seekTo(back));
        ASSERT_EQ(16u, file.read(got, 16));
        EXPECT_EQ(bytes[back], got[0]);
    }
    EXPECT_EQ(3u, source.asked.size()) << "the windows of 5000 and 100000 are still held";
}

TEST(ReadFault, AnOpenThatFailsCarriesTheSystemsReason) {
    const Bytes image = testimage::demoImage();
    const testimage::ScratchDir dir;
    const std::string missing = (dir.path() / "missing.d88").u8string();
    FailingSource atOnce{&image, 0};
    struct Case {
        const char* name;
        std::function<ReadStatus(D88Image&)> open;
        int reason;
    } cases[] = {
        {"a source failing at once", [&](D88Image& r) { return r.openSource(failingSource(atOnce)); }, EIO},
        {"a file that is not there", [&](D88Image& r) { return r.open(missing.c_str()); }, ENOENT},
        {"a source its maker could not make",
         [](D88Image& r) {
             errno = ENOMEM;
             return r.openSource(nullptr);
         },
         ENOMEM},
#ifndef _WIN32
        {"a folder", [&](D88Image& r) { return r.open(dir.path().u8string().c_str()); }, EISDIR},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D88Image reader;
        const ReadStatus opened = c.open(reader);
        errno = 0;  // the reason is the result's, not errno's
        EXPECT_FALSE(opened);
        EXPECT_EQ(c.reason, opened.reason());
        EXPECT_EQ(0, reader.diskCount());
    }
}

TEST(MemorySource, SizeAndReadsAfterAPositionItCannotReach) {
    // Bytes in memory: their size is the source's, and a position past them
    // delivers nothing, after which a good one delivers the right bytes again.
    Bytes bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    ImageFile file;
    ASSERT_TRUE(file.adopt(memorySource(bytes.data(), bytes.size())));
    std::uint64_t size = 0;
    ASSERT_TRUE(file.size(size));
    EXPECT_EQ(1000u, size);
    std::uint8_t got[4] = {};
    ASSERT_TRUE(file.seekTo(5000));
    EXPECT_EQ(0u, file.read(got, 4));
    ASSERT_TRUE(file.seekTo(996));
    ASSERT_EQ(4u, file.read(got, 4));
    EXPECT_TRUE(testimage::sameBytes(Bytes(bytes.begin() + 996, bytes.end()), Bytes(got, got + 4)));
    ASSERT_TRUE(file.seekTo(10));
    ASSERT_EQ(4u, file.read(got, 4));
    EXPECT_EQ(bytes[10], got[0]);
}

TEST(ReadCost, HeadersFetchedFromOutsideTheWindowAreReadOnce) {
    // Tracks 0 and 1 start at the first and the third record of one chain of
    // records larger than the reader's window, which no count ends: after the
    // walk of track 0, the walk of track 1 reads nothing from the file.
    testimage::Track chain;
    for (int i = 0; i < 12; ++i) {
        testimage::Record rec;
        rec.r = static_cast<std::uint8_t>(100 + i);
        rec.sectorCount = i % 2 == 0 ? 2 : 1;
        rec.data = Bytes(40000, static_cast<std::uint8_t>(i));
        chain.records.push_back(rec);
    }
    testimage::Disk disk;
    disk.tracks = {chain};
    disk.trackOffsetFields[1] = 688 + 2 * (16 + 40000);
    const Bytes image = testimage::buildImage({disk});
    FailingSource source{&image, image.size() + 1};
    D88Image reader;
    ASSERT_TRUE(reader.openSource(failingSource(source)));
    ASSERT_TRUE(reader.selectDisk(0));
    std::uint8_t sector[16];
    EXPECT_EQ(0, reader.readSector(0, 0, 0, 1, 1, sector, 16));
    const long afterFirst = source.reads;
    EXPECT_EQ(0, reader.readSector(1, 0, 0, 1, 1, sector, 16));
    EXPECT_EQ(afterFirst, source.reads);
    EXPECT_EQ(16, reader.readSector(1, 0, 0, 111, 1, sector, 16));  // data is still read
    EXPECT_EQ(11, sector[0]);
}
