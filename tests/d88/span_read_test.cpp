// Span reads over consecutive sectors, across tracks, sides and cylinders.
#include <gtest/gtest.h>

#include "tests/d88/reader_fixture.h"
#include "tests/support/byte_assert.h"

using testimage::Bytes;
using testimage::concat;
using testimage::sectorPattern;

namespace {

class SpanReadTest : public ReaderTest {
protected:
    void SetUp() override { openDisk(testimage::formattedDisk('S')); }

    // Returns the counted bytes; `dest` keeps everything the read left.
    Bytes span(int track, int r, int total, int n = 1) {
        dest_.assign(4096, 0xAA);
        const int got = reader().readSectors(track, track / 2, track % 2, r, n, dest_.data(), total);
        return Bytes(dest_.begin(), dest_.begin() + std::max(got, 0));
    }
    Bytes dest_;
};

Bytes sector(int track, int r) { return sectorPattern('S', track, r); }

Bytes prefix(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST_F(SpanReadTest, CrossesSidesAndCylindersAtTheLastSector) {
    struct Case {
        const char* name;
        int track, r, total;
        Bytes expected;
    } cases[] = {
        {"to the other side", 20, 15, 1280,
         concat({sector(20, 15), sector(20, 16), sector(21, 1), sector(21, 2), sector(21, 3)})},
        {"from head 1 to the next cylinder", 39, 16, 768, concat({sector(39, 16), sector(40, 1), sector(40, 2)})},
        {"a last piece that is part of its sector", 4, 1, 266, concat({sector(4, 1), prefix(sector(4, 2), 10)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(testimage::sameBytes(c.expected, span(c.track, c.r, c.total)));
    }
}

TEST_F(SpanReadTest, NothingToReadGivesZero) {
    EXPECT_EQ(0u, span(4, 1, 0).size());
    EXPECT_EQ(0u, span(4, 1, -5).size());
    EXPECT_EQ(0u, span(4, 17, 256).size());     // first sector missing
    EXPECT_EQ(0u, span(80, 1, 256).size());     // absent track
    EXPECT_EQ(0u, span(4, 1, 256, 24).size());  // size code whose sector size overflows
    EXPECT_EQ(0u, span(4, 1, 256, -1).size());
}

TEST(SpanReadSizeCode, TwentyThreeIsTheLargestSizeCodeRead) {
    // 128 << 23 is the largest piece that is a positive int; the span still
    // takes only what it is asked for.
    testimage::Disk disk;
    testimage::Track track = trackOf(0, {1});
    track.records[0].n = 23;
    disk.tracks = {track};
    const testimage::ScratchDir dir;
    D88Image reader;
    ASSERT_TRUE(reader.open(dir.write("d.d88", testimage::buildImage({disk})).u8string().c_str()));
    ASSERT_TRUE(reader.selectDisk(0));
    Bytes dest(256);
    EXPECT_EQ(100, reader.readSectors(0, 0, 0, 1, 23, dest.data(), 100));
    EXPECT_EQ(0, reader.readSectors(0, 0, 0, 1, 24, dest.data(), 100));
}

TEST_F(SpanReadTest, RangeSetOnTheReaderDecidesTheWrap) {
    reader().setSectorRange(3, 8);
    EXPECT_TRUE(testimage::sameBytes(concat({sector(6, 8), sector(7, 3)}), span(6, 8, 512)));
    // Starting above the last number never wraps: R rises until the track ends.
    EXPECT_TRUE(testimage::sameBytes(concat({sector(6, 15), sector(6, 16)}), span(6, 15, 768)));
}

TEST(SpanReadDamage, ShortPieceEndsTheSpanAndIsNotCounted) {
    testimage::Disk disk = testimage::formattedDisk('S');
    disk.record(10, 3)->data.resize(100);                       // shorter than its sector
    disk.record(12, 2)->data = sectorPattern('S', 12, 2, 512);  // longer than its sector
    disk.record(14, 2)->n = 2;                                  // another size code
    disk.removeTrack(17);
    const testimage::ScratchDir dir;
    D88Image reader;
    ASSERT_TRUE(reader.open(dir.write("d.d88", testimage::buildImage({disk})).u8string().c_str()));
    ASSERT_TRUE(reader.selectDisk(0));
    struct Case {
        const char* name;
        int track, r, total, expected;
    } cases[] = {
        {"record shorter than the piece", 10, 1, 1280, 512},
        {"record longer than the piece gives the piece", 12, 1, 768, 768},
        {"other size code on the way", 14, 1, 768, 256},
        {"absent next track", 16, 16, 512, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dest(2048, 0xAA);
        EXPECT_EQ(c.expected, reader.readSectors(c.track, c.track / 2, c.track % 2, c.r, 1, dest.data(), c.total));
    }
    // The bytes of the short piece that arrived stand behind the counted ones.
    Bytes dest(2048, 0xAA);
    ASSERT_EQ(512, reader.readSectors(10, 5, 0, 1, 1, dest.data(), 1280));
    const Bytes partial = sectorPattern('S', 10, 3);
    EXPECT_TRUE(testimage::sameBytes(Bytes(partial.begin(), partial.begin() + 100),
                                     Bytes(dest.begin() + 512, dest.begin() + 612)));
    EXPECT_EQ(0xAA, dest[612]);
}
