// The track guard, the search for one sector, and the listing of a track's IDs.
#include <gtest/gtest.h>

#include "tests/d88/reader_fixture.h"
#include "tests/support/byte_assert.h"

using testimage::Bytes;
using testimage::Disk;
using testimage::sectorPattern;

namespace {

Disk diskWith(std::vector<testimage::Track> tracks) {
    Disk disk;
    disk.tracks = std::move(tracks);
    return disk;
}

Bytes readOne(D88Image& reader, int track, int c, int h, int r, int n, int maxBytes = 256) {
    Bytes buffer(512, 0xAA);
    const int got = reader.readSector(track, c, h, r, n, buffer.data(), maxBytes);
    buffer.resize(static_cast<std::size_t>(std::max(got, 0)));
    return buffer;
}

Bytes listIds(D88Image& reader, int track, int maxBytes) {
    Bytes ids(256, 0xAA);
    const int got = reader.listSectorIds(track, ids.data(), maxBytes);
    ids.resize(static_cast<std::size_t>(std::max(got, 0)));
    return ids;
}

}  // namespace

TEST_F(ReaderTest, TrackGuardAdmitsOnlyPresentTracksInsideTheDisk) {
    Disk disk = diskWith(
        {trackOf(0, {1}, 1), trackOf(2, {1}, 1), trackOf(4, {1}, 1), trackOf(6, {1}, 1), trackOf(163, {1}, 1)});
    disk.trackOffsetFields[2] = 100000;       // beyond the disk size
    disk.trackOffsetFields[4] = 0x80000000u;  // would be negative as a signed offset
    disk.trackOffsetFields[6] = 0;            // absent
    // Fields beside the track table must not pass for entries -1 or 164: a
    // media type that is not 0 would read as a present track.
    disk.mediaType = 0x20;
    openDisk(disk);
    struct Case {
        const char* name;
        int track;
        std::size_t expected;
    } cases[] = {
        {"present track", 0, 256},
        {"offset beyond the disk", 2, 0},
        {"offset of 2^31", 4, 0},
        {"absent track", 6, 0},
        {"last entry, present", 163, 256},
        {"index 164", 164, 0},
        {"index -1", -1, 0},
        {"index -3", -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, readOne(reader(), c.track, c.track / 2, c.track % 2, 1, 1).size());
        EXPECT_EQ(c.expected / 64, listIds(reader(), c.track, 64).size());
    }
}

// No record of a disk lies at or past its size field: what follows it (the
// next disk, padding) is never read as the disk's, even where the track's
// counts run on or its offset is the size field itself.
TEST_F(ReaderTest, AWalkEndsAtTheDisksSizeField) {
    const Bytes follower = {0, 1, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 'o', 'k'};
    // A track at the size field, and the last track of a disk whose counts
    // say one record more than the disk holds.
    Disk atSize = diskWith({trackOf(0, {1})});
    atSize.trackOffsetFields[1] = 688 + 16 + 256;
    Disk runsOn = diskWith({trackOf(0, {1}), trackOf(1, {1})});
    for (testimage::Record& rec : runsOn.tracks.back().records) rec.sectorCount = 2;
    for (const Disk* disk : {&atSize, &runsOn}) {
        const std::size_t inside = disk == &atSize ? 0 : 1;
        for (const Bytes& after : {follower, Bytes(128, 0x1A), testimage::buildDisk(diskWith({trackOf(1, {3})}))}) {
            Bytes image = testimage::buildDisk(*disk);
            image.insert(image.end(), after.begin(), after.end());
            openImage(image);
            ASSERT_TRUE(reader().selectDisk(0));
            EXPECT_EQ(0u, readOne(reader(), 1, 0, 1, 3, 1).size());
            EXPECT_EQ(0u, readOne(reader(), 1, 0x1A, 0x1A, 0x1A, 0x1A).size());
            EXPECT_EQ(4 * inside, listIds(reader(), 1, 64).size());
            std::vector<std::uint64_t> walked;
            VisitorOf visit([&](const WalkedRecord& rec, const WalkedRecord*) {
                walked.push_back(rec.headerPosition);
                return true;
            });
            EXPECT_EQ(WalkEnd::EndOfFile, reader().walkTrack(1, visit));
            EXPECT_EQ(inside, walked.size());
        }
    }
    // A record whose data runs past the size field holds only what lies
    // inside the disk.
    Disk cut = diskWith({trackOf(0, {1})});
    cut.sizeField = 688 + 16 + 100;
    Bytes image = testimage::buildDisk(cut);
    image.insert(image.end(), follower.begin(), follower.end());
    openImage(image);
    ASSERT_TRUE(reader().selectDisk(0));
    const Bytes data = readOne(reader(), 0, 0, 0, 1, 1);
    EXPECT_TRUE(testimage::sameBytes(Bytes(image.begin() + 688 + 16, image.begin() + 688 + 16 + 100), data));
}

TEST_F(ReaderTest, DiskSizeOf2To31AdmitsNoTrackAndOneLessAdmitsThemAll) {
    Disk disk = diskWith({trackOf(0, {1})});
    disk.sizeField = 0x80000000u;
    openDisk(disk);
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 1, 1).size());
    disk.sizeField = 0x7FFFFFFFu;
    openDisk(disk);
    EXPECT_EQ(256u, readOne(reader(), 0, 0, 0, 1, 1).size());
}

TEST_F(ReaderTest, FindsRecordsByIdInAnyStoredOrder) {
    openDisk(diskWith({trackOf(0, {16, 3, 9, 1})}));
    for (int r : {1, 3, 9, 16}) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(testimage::sameBytes(sectorPattern('T', 0, r), readOne(reader(), 0, 0, 0, r, 1)));
    }
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 2, 1).size());
}

TEST_F(ReaderTest, WhatAWalkPassedStaysFoundAsItGrows) {
    // 40 records stored from R 40 down: the search for R 1 passes all of
    // them, and each one found since is the one it passed.
    testimage::Track track;
    track.index = 0;
    for (int r = 40; r >= 1; --r) {
        testimage::Record rec;
        rec.r = static_cast<std::uint8_t>(r);
        rec.sectorCount = 40;
        rec.data = sectorPattern('T', 0, r);
        track.records.push_back(rec);
    }
    openDisk(diskWith({track}));
    for (int r = 1; r <= 40; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(testimage::sameBytes(sectorPattern('T', 0, r), readOne(reader(), 0, 0, 0, r, 1)));
    }
}

TEST_F(ReaderTest, MatchesAllFourIdBytesAndTakesTheFirstMatch) {
    testimage::Track track = trackOf(0, {1, 2, 2});
    track.records[2].data = sectorPattern('X', 0, 2);  // a later duplicate of R 2
    openDisk(diskWith({track}));
    struct Case {
        const char* name;
        int c, h, r, n;
        Bytes expected;
    } cases[] = {
        {"duplicate ID: the earlier record", 0, 0, 2, 1, sectorPattern('T', 0, 2)},
        {"other size code", 0, 0, 1, 2, {}},
        {"other head", 0, 1, 1, 1, {}},
        {"other cylinder", 1, 0, 1, 1, {}},
        {"ID byte out of range", 0, 0, 257, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(testimage::sameBytes(c.expected, readOne(reader(), 0, c.c, c.h, c.r, c.n)));
    }
}

TEST_F(ReaderTest, SectorCountOfEachHeaderEndsTheWalk) {
    openDisk(diskWith({trackOf(0, {1, 2, 3, 4, 5}, 3), trackOf(1, {1, 2}, 0)}));
    EXPECT_EQ(256u, readOne(reader(), 0, 0, 0, 3, 1).size());
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 4, 1).size());  // stored, but past the count
    EXPECT_EQ(0u, readOne(reader(), 1, 0, 1, 1, 1).size());  // first header counts 0
    EXPECT_TRUE(testimage::sameBytes(Bytes{0, 0, 1, 1, 0, 0, 2, 1, 0, 0, 3, 1}, listIds(reader(), 0, 64)));
    EXPECT_EQ(0u, listIds(reader(), 1, 64).size());
}

TEST_F(ReaderTest, CountOfZeroInsideATrackEndsTheWalkThere) {
    testimage::Track track = trackOf(0, {1, 2, 3});
    track.records[1].sectorCount = 0;
    openDisk(diskWith({track}));
    EXPECT_EQ(256u, readOne(reader(), 0, 0, 0, 1, 1).size());
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 3, 1).size());
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 2, 1).size());
    EXPECT_TRUE(testimage::sameBytes(Bytes{0, 0, 1, 1}, listIds(reader(), 0, 64)));
}

TEST_F(ReaderTest, FreshlySelectedDiskWalksFromItsFirstRecordAgain) {
    // Disk 1's walk passes six records; on disk 0 again the index must count
    // from 0, or a count of 2 would never meet it and R 3 would be found.
    openDisks({diskWith({trackOf(0, {1, 2, 3}, 2)}), diskWith({trackOf(0, {1, 2, 3, 4, 5, 6})})});
    ASSERT_TRUE(reader().selectDisk(0));
    EXPECT_EQ(256u, readOne(reader(), 0, 0, 0, 1, 1).size());
    ASSERT_TRUE(reader().selectDisk(1));
    EXPECT_EQ(256u, readOne(reader(), 0, 0, 0, 6, 1).size());
    ASSERT_TRUE(reader().selectDisk(0));
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 3, 1).size());
    EXPECT_EQ(256u, readOne(reader(), 0, 0, 0, 2, 1).size());
    ASSERT_TRUE(reader().selectDisk(1));
    EXPECT_EQ(256u, readOne(reader(), 0, 0, 0, 3, 1).size());
}

TEST_F(ReaderTest, DeliversAtMostMaxBytesAndAtMostTheRecord) {
    testimage::Track track = trackOf(0, {1, 2});
    track.records[1].data.clear();  // a record with no data
    openDisk(diskWith({track}));
    const Bytes full = sectorPattern('T', 0, 1);
    EXPECT_TRUE(testimage::sameBytes(Bytes(full.begin(), full.begin() + 100), readOne(reader(), 0, 0, 0, 1, 1, 100)));
    EXPECT_TRUE(testimage::sameBytes(full, readOne(reader(), 0, 0, 0, 1, 1, 512)));
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 1, 1, 0).size());
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 1, 1, -1).size());
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 2, 1).size());  // data size 0 looks like a missing sector
}

TEST_F(ReaderTest, RecordCutShortByTheEndOfTheFileDeliversWhatIsThere) {
    Bytes image = testimage::buildDisk(diskWith({trackOf(0, {1, 2})}));
    image.resize(image.size() - 56);  // R 2 keeps 200 of its 256 bytes
    openImage(image);
    ASSERT_TRUE(reader().selectDisk(0));
    const Bytes r2 = sectorPattern('T', 0, 2);
    EXPECT_TRUE(testimage::sameBytes(Bytes(r2.begin(), r2.begin() + 200), readOne(reader(), 0, 0, 0, 2, 1)));
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 3, 1).size());
}

TEST_F(ReaderTest, ListsIdsInStoredOrderAsFarAsMaxBytesAllows) {
    openDisk(diskWith({trackOf(0, {5, 1, 9})}));
    EXPECT_TRUE(testimage::sameBytes(Bytes{0, 0, 5, 1, 0, 0, 1, 1, 0, 0, 9, 1}, listIds(reader(), 0, 64)));
    EXPECT_TRUE(testimage::sameBytes(Bytes{0, 0, 5, 1, 0, 0, 1, 1, 0, 0, 9, 1}, listIds(reader(), 0, 12)));  // exactly
    EXPECT_TRUE(testimage::sameBytes(Bytes{0, 0, 5, 1, 0, 0, 1, 1}, listIds(reader(), 0, 10)));
    EXPECT_EQ(0u, listIds(reader(), 0, 3).size());
    EXPECT_EQ(0u, listIds(reader(), 0, -4).size());
}

TEST_F(ReaderTest, ListingOfATrackCutInsideARecordHeaderEndsBeforeIt) {
    Bytes image = testimage::buildDisk(diskWith({trackOf(0, {1, 2, 3})}));
    image.resize(image.size() - 256 - 8);  // half of R 3's header is left
    openImage(image);
    ASSERT_TRUE(reader().selectDisk(0));
    EXPECT_TRUE(testimage::sameBytes(Bytes{0, 0, 1, 1, 0, 0, 2, 1}, listIds(reader(), 0, 64)));
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 3, 1).size());
}

// A walk that starts inside another's records ends by its own index: track 1
// starts at record 3 of track 0, whose walk ends at its fifth record (count
// 5); from record 3 the walk's fifth record is record 7 (count 5 too), so it
// passes records 6 and 7, which track 0's walk never reaches.
TEST_F(ReaderTest, WalkStartingInsideAnotherEndsByItsOwnIndex) {
    testimage::Track track = trackOf(0, {1, 2, 3, 4, 5, 6, 7, 8});
    const std::uint16_t counts[] = {9, 9, 9, 9, 5, 9, 5, 9};
    for (std::size_t i = 0; i < track.records.size(); ++i) track.records[i].sectorCount = counts[i];
    testimage::Disk disk = diskWith({track});
    disk.trackOffsetFields[1] = 688 + 2 * 272;
    openDisk(disk);
    // Track 0's walk first, to its end.
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 6, 1).size()) << "past the end of track 0's walk";
    EXPECT_TRUE(testimage::sameBytes(sectorPattern('T', 0, 5), readOne(reader(), 0, 0, 0, 5, 1)));
    // Then track 1's, over the same records and on.
    EXPECT_TRUE(testimage::sameBytes(sectorPattern('T', 0, 6), readOne(reader(), 1, 0, 0, 6, 1)));
    EXPECT_TRUE(testimage::sameBytes(sectorPattern('T', 0, 7), readOne(reader(), 1, 0, 0, 7, 1)));
    EXPECT_EQ(0u, readOne(reader(), 1, 0, 0, 8, 1).size()) << "past the end of track 1's walk";
    EXPECT_EQ(0u, readOne(reader(), 1, 0, 0, 2, 1).size()) << "before track 1's start";
}
