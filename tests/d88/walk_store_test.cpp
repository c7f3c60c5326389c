// Walks that meet the records of other walks (tracks that start inside other
// tracks, on this disk or another) give what a walk of their own gives: held
// against a walk made here straight from the bytes, by the rule a search
// follows.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "d88/d88_layout.h"
#include "d88/le.h"
#include "tests/d88/reader_fixture.h"
#include "tests/support/byte_assert.h"
#include "tests/support/chain_image.h"

using testimage::Bytes;

namespace {

struct ReferenceRecord {
    std::uint64_t position;
    std::uint32_t id;
    std::uint16_t dataSize;
    long firstCopy;  // index of the walk's first record with this ID, or -1
};

struct ReferenceWalk {
    std::vector<ReferenceRecord> records;
    WalkEnd end = WalkEnd::Going;
};

// The walk from `start`: a header that does not fit ends it, so does a count
// of 0; the record whose index is its count - 1 is the last, and so is the
// 65,535th.
ReferenceWalk referenceWalk(const Bytes& image, std::uint64_t start) {
    ReferenceWalk walk;
    std::map<std::uint32_t, long> firsts;
    std::uint64_t at = start;
    for (long i = 0;; ++i) {
        if (at + 16 > image.size()) {
            walk.end = WalkEnd::EndOfFile;
            return walk;
        }
        const std::uint8_t* h = image.data() + at;
        const std::uint16_t count = readLe16(h + 4);
        if (count == 0) {
            walk.end = WalkEnd::CountZero;
            return walk;
        }
        const std::uint32_t id =
            std::uint32_t{h[0]} << 24 | std::uint32_t{h[1]} << 16 | std::uint32_t{h[2]} << 8 | h[3];
        const auto first = firsts.emplace(id, i);
        walk.records.push_back({at, id, readLe16(h + 14), first.second ? -1 : first.first->second});
        at += 16u + readLe16(h + 14);
        if (i == count - 1) {
            walk.end = WalkEnd::CountReached;
            return walk;
        }
        if (i == 65534) {
            walk.end = WalkEnd::Bound;
            return walk;
        }
    }
}

class Recorder : public WalkVisitor {
public:
    bool visit(const WalkedRecord& record, const WalkedRecord* firstCopy) override {
        records.push_back(record);
        firstCopies.push_back(firstCopy == nullptr ? UINT64_MAX : firstCopy->headerPosition);
        return stopAfter < 0 || static_cast<long>(records.size()) < stopAfter;
    }
    std::vector<WalkedRecord> records;
    std::vector<std::uint64_t> firstCopies;
    long stopAfter = -1;
};

// With `track` (which starts at `start`), the walk that reads its records
// before `alone` straight from the file.
void expectWalkAsReference(D88Image& reader, const Bytes& image, std::uint64_t start, int track = -1,
                           std::uint64_t alone = 0) {
    SCOPED_TRACE(testing::Message() << "walk from " << start << (track >= 0 ? " alone to " : "") << alone);
    const ReferenceWalk expected = referenceWalk(image, start);
    Recorder seen;
    EXPECT_EQ(expected.end, track >= 0 ? reader.walkTrack(track, seen, alone) : reader.walkRecords(start, seen));
    ASSERT_EQ(expected.records.size(), seen.records.size());
    for (std::size_t i = 0; i < expected.records.size(); ++i) {
        const ReferenceRecord& e = expected.records[i];
        ASSERT_EQ(e.position, seen.records[i].headerPosition) << "record " << i;
        const std::uint64_t first =
            e.firstCopy < 0 ? UINT64_MAX : expected.records[static_cast<std::size_t>(e.firstCopy)].position;
        ASSERT_EQ(first, seen.firstCopies[i]) << "record " << i;
    }
}

// What a search of the walk from `start` finds for `id`: the first record of
// the walk with it.
long referenceFind(const ReferenceWalk& walk, std::uint32_t id) {
    for (std::size_t i = 0; i < walk.records.size(); ++i) {
        if (walk.records[i].id == id) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace

TEST_F(ReaderTest, WalksAcrossTheRecordsOfOtherWalksAreTheirOwn) {
    // Random records with few IDs, counts that end walks early, late or never,
    // and data sizes that put some records inside the data of others; the one
    // disk's size field reaches the end of the file, and each of its tracks
    // starts at a random record.
    std::mt19937 random(2112);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<testimage::Disk> disks(3);
        for (testimage::Disk& disk : disks) {
            testimage::Track track;
            const int records = 20 + pick(200);
            for (int i = 0; i < records; ++i) {
                testimage::Record rec;
                rec.c = static_cast<std::uint8_t>(pick(2));
                rec.r = static_cast<std::uint8_t>(1 + pick(16));
                const int kind = pick(20);
                rec.sectorCount = static_cast<std::uint16_t>(kind == 0 ? 0 : kind < 4 ? 0xFFFF : 1 + pick(30));
                rec.data = Bytes(static_cast<std::size_t>(pick(3) * 8), static_cast<std::uint8_t>(i));
                if (pick(10) == 0) rec.dataSizeField = static_cast<std::uint16_t>(pick(64));
                track.records.push_back(rec);
            }
            disk.tracks = {track};
        }
        testimage::Layout layout;
        Bytes image = testimage::buildImage(disks, &layout);
        const auto put32 = [&image](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        put32(0x1C, static_cast<std::uint32_t>(image.size()));
        const int records = static_cast<int>(layout.recordOffsets.size());
        for (int track = 0; track < 164; ++track) {
            put32(0x20 + 4 * static_cast<std::size_t>(track),
                  static_cast<std::uint32_t>(layout.recordOffsets[static_cast<std::size_t>(pick(records))]));
        }
        openImage(image);
        ASSERT_TRUE(reader().selectDisk(0));
        for (int query = 0; query < 300; ++query) {
            const int track = pick(164);
            const std::uint64_t start = readLe32(image.data() + 0x20 + 4 * track);
            if (pick(5) == 0) {
                // Half of them read alone up to a record of their own, or of
                // another walk, and go on through what the store holds.
                if (pick(2) == 0) {
                    const std::uint64_t alone = layout.recordOffsets[static_cast<std::size_t>(pick(records))];
                    expectWalkAsReference(reader(), image, start, track, alone);
                } else {
                    expectWalkAsReference(reader(), image, start);
                }
                continue;
            }
            const ReferenceWalk walk = referenceWalk(image, start);
            int c = pick(2), r = 1 + pick(4);
            // Half the searches ask for the ID of a record deep in the walk.
            if (!walk.records.empty() && pick(2) == 0) {
                const std::uint32_t id =
                    walk.records[static_cast<std::size_t>(pick(static_cast<int>(walk.records.size())))].id;
                c = static_cast<int>(id >> 24);
                r = static_cast<int>(id >> 8 & 0xFF);
            }
            const long index = referenceFind(walk, std::uint32_t(c) << 24 | std::uint32_t(r) << 8 | 1);
            WalkedRecord found;
            SCOPED_TRACE(testing::Message() << "query " << query << ": track " << track << ", C " << c << ", R " << r);
            ASSERT_EQ(index >= 0, reader().findSector(track, c, 0, r, 1, found));
            if (index >= 0) {
                EXPECT_EQ(walk.records[static_cast<std::size_t>(index)].position, found.headerPosition);
            }
        }
    }
}

TEST_F(ReaderTest, LongChainsAreSharedAcrossDisksAndOutgrowTheStoreWithoutChange) {
    // Three disks of 1.1 MB, each a dense chain of distinct IDs into which its
    // tracks start one record after another, the last record of each stepping
    // into the next disk's: the walks of disk 0 are kept for disk 1, and those
    // of all three are more than the store keeps, so the third reads on for
    // itself.
    const Bytes image = testimage::chainImageOf(3, 1100000, 0, testimage::ChainIds::Distinct, true);
    openImage(image);
    ASSERT_EQ(3, reader().diskCount());
    for (int disk = 0; disk < 3; ++disk) {
        SCOPED_TRACE(disk);
        ASSERT_TRUE(reader().selectDisk(disk));
        const std::uint64_t at = static_cast<std::uint64_t>(reader().diskOffsetOf(disk));
        for (const int track : {1, 2, 90, 163}) {
            const std::uint64_t start = at + readLe32(image.data() + at + 0x20 + 4 * track);
            const ReferenceWalk walk = referenceWalk(image, start);
            ASSERT_EQ(65535u, walk.records.size());
            for (const std::size_t k : {std::size_t{0}, std::size_t{40000}, walk.records.size() - 1}) {
                const std::uint32_t id = walk.records[k].id;
                WalkedRecord found;
                ASSERT_TRUE(reader().findSector(track, static_cast<int>(id >> 24), static_cast<int>(id >> 16 & 0xFF),
                                                static_cast<int>(id >> 8 & 0xFF), static_cast<int>(id & 0xFF), found));
                EXPECT_EQ(walk.records[k].position, found.headerPosition);
            }
            expectWalkAsReference(reader(), image, start);
        }
    }
}

// A walk tells later copies of an ID by a list of its first 32 IDs, then by a
// table: on each side of that edge (32 distinct IDs and a 33rd record, 33
// distinct), and on long tracks where the first 32 IDs come again and again,
// every later copy names its first.
TEST_F(ReaderTest, LaterCopiesAreToldOnEachSideOfTheListsEdge) {
    struct Case {
        int distinct;
        int records;
    } cases[] = {{32, 33}, {32, 32}, {33, 34}, {31, 200}, {32, 200}, {33, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distinct << " distinct IDs in " << c.records << " records");
        testimage::Disk disk;
        testimage::Track track;
        for (int i = 0; i < c.records; ++i) {
            testimage::Record rec;
            rec.r = static_cast<std::uint8_t>(1 + i % c.distinct);
            rec.sectorCount = static_cast<std::uint16_t>(c.records);
            rec.data = Bytes(8, static_cast<std::uint8_t>(i));
            track.records.push_back(rec);
        }
        disk.tracks.push_back(track);
        const Bytes image = testimage::buildImage({disk});
        openImage(image);
        ASSERT_TRUE(reader().selectDisk(0));
        std::uint64_t start = 0;
        ASSERT_TRUE(reader().trackStart(0, start));
        expectWalkAsReference(reader(), image, start, 0);
        // And once more, now that the store holds the walk.
        expectWalkAsReference(reader(), image, start, 0);
    }
}
