// Reads of the image that fail: what arrived before the fault is used, the
// first fault is kept for the caller, and a fresh open starts clean.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "byte_assert.h"
#include "demo_image.h"
#include "failing_stream.h"
#include "image_file.h"
#include "reader_fixture.h"

using testimage::Bytes;

using testimage::FailingSource;
using testimage::failingStream;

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
        ASSERT_TRUE(reader.openStream(failingStream(source)));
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
    ASSERT_TRUE(reader.openStream(failingStream(source)));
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

TEST(ReadFault, StreamFailingAtOnceIsNoImage) {
    const Bytes image = testimage::demoImage();
    FailingSource source{&image, 0};
    D88Image reader;
    EXPECT_FALSE(reader.openStream(failingStream(source)));
    EXPECT_EQ(0, reader.diskCount());
}

TEST(MemoryStream, SizeAndReadsAfterAPositionItCannotReach) {
    // A stream with no file under it: its size comes from the stream, and a
    // position it cannot seek to delivers nothing, after which a good one
    // delivers the right bytes again.
    Bytes bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    ImageFile file;
    ASSERT_TRUE(file.adopt(fmemopen(bytes.data(), bytes.size(), "rb")));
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
    ASSERT_TRUE(reader.openStream(failingStream(source)));
    ASSERT_TRUE(reader.selectDisk(0));
    std::uint8_t sector[16];
    EXPECT_EQ(0, reader.readSector(0, 0, 0, 1, 1, sector, 16));
    const long afterFirst = source.reads;
    EXPECT_EQ(0, reader.readSector(1, 0, 0, 1, 1, sector, 16));
    EXPECT_EQ(afterFirst, source.reads);
    EXPECT_EQ(16, reader.readSector(1, 0, 0, 111, 1, sector, 16));  // data is still read
    EXPECT_EQ(11, sector[0]);
}
