// How far a track walk goes, and that what earlier walks found never changes
// what a search finds.
#include <gtest/gtest.h>

#include <random>

#include "tests/d88/reader_fixture.h"
#include "tests/support/byte_assert.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

testimage::Record smallRecord(int r, std::uint16_t count, std::uint8_t fill) {
    testimage::Record rec;
    rec.r = static_cast<std::uint8_t>(r);
    rec.sectorCount = count;
    rec.data = Bytes(1, fill);
    return rec;
}

Bytes readOne(D88Image& reader, int track, int c, int h, int r, int n, int maxBytes = 64) {
    Bytes buffer(static_cast<std::size_t>(maxBytes), 0xAA);
    buffer.resize(static_cast<std::size_t>(reader.readSector(track, c, h, r, n, buffer.data(), maxBytes)));
    return buffer;
}

}  // namespace

TEST_F(ReaderTest, WalkPassesAtMostAsManyRecordsAsACountCanName) {
    // Counts of 2 and then 1: the index passes count - 1 at once, so only the
    // bound ends the walk.
    testimage::Track track;
    track.records.push_back(smallRecord(1, 2, 0));
    for (int i = 1; i < D88Image::kMaxTrackRecords + 1; ++i) track.records.push_back(smallRecord(1, 1, 0));
    track.records[D88Image::kMaxTrackRecords - 1] = smallRecord(7, 1, 0x77);  // the last one a walk reaches
    track.records[D88Image::kMaxTrackRecords] = smallRecord(9, 1, 0x99);      // one too far
    Disk disk;
    disk.tracks = {track};
    openDisk(disk);

    EXPECT_TRUE(testimage::sameBytes(Bytes{0x77}, readOne(reader(), 0, 0, 0, 7, 1)));
    EXPECT_EQ(0u, readOne(reader(), 0, 0, 0, 9, 1).size());
    Bytes ids(4 * (D88Image::kMaxTrackRecords + 1));
    EXPECT_EQ(4 * D88Image::kMaxTrackRecords, reader().listSectorIds(0, ids.data(), static_cast<int>(ids.size())));
}

TEST_F(ReaderTest, SearchesGiveWhatAFreshWalkGivesWhateverCameBefore) {
    // Small ID alphabets make duplicates and near misses common; counts and
    // track offsets vary, so walks end early, late, at the end of the file and
    // inside other tracks.
    std::mt19937 random(88);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        Disk disk;
        for (int t = 0; t < 4; ++t) {
            testimage::Track track;
            track.index = t;
            const int records = 1 + pick(12);
            for (int i = 0; i < records; ++i) {
                testimage::Record rec;
                rec.c = static_cast<std::uint8_t>(pick(2));
                rec.h = static_cast<std::uint8_t>(pick(2));
                rec.r = static_cast<std::uint8_t>(1 + pick(5));
                rec.n = static_cast<std::uint8_t>(pick(2));
                rec.sectorCount = static_cast<std::uint16_t>(pick(10) == 0 ? 0 : 1 + pick(14));
                rec.data = Bytes(static_cast<std::size_t>(pick(40)), static_cast<std::uint8_t>(trial * 16 + t));
                for (std::size_t b = 0; b < rec.data.size(); ++b) rec.data[b] = static_cast<std::uint8_t>(random());
                track.records.push_back(rec);
            }
            disk.tracks.push_back(track);
        }
        Bytes image = testimage::buildDisk(disk);
        // A fifth track starts somewhere inside the others.
        const auto inside = static_cast<std::uint32_t>(688 + pick(static_cast<int>(image.size()) - 688));
        image[0x20 + 4 * 4] = static_cast<std::uint8_t>(inside);
        image[0x20 + 4 * 4 + 1] = static_cast<std::uint8_t>(inside >> 8);
        openImage(image);
        ASSERT_TRUE(reader().selectDisk(0));

        for (int query = 0; query < 60; ++query) {
            const int track = pick(5), c = pick(2), h = pick(2), r = 1 + pick(5), n = pick(2);
            const int maxBytes = 1 + pick(50);
            SCOPED_TRACE(testing::Message() << "query " << query << ": track " << track << " (" << c << " " << h << " "
                                            << r << " " << n << ")");
            D88Image fresh;
            ASSERT_TRUE(fresh.open(path().u8string().c_str()));
            ASSERT_TRUE(fresh.selectDisk(0));
            const Bytes expected = readOne(fresh, track, c, h, r, n, maxBytes);
            ASSERT_TRUE(testimage::sameBytes(expected, readOne(reader(), track, c, h, r, n, maxBytes)));
            if (pick(4) == 0) {
                Bytes span(200), freshSpan(200);
                const int total = pick(200);
                ASSERT_EQ(fresh.readSectors(track, c, h, r, n, freshSpan.data(), total),
                          reader().readSectors(track, c, h, r, n, span.data(), total));
            }
        }
    }
}
