// d88info's check: each kind of anomaly on an image built to show it, none on
// sound images, and the kinds as the README and the manual page list them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"
#include "tests/support/info_collect.h"
#include "tests/support/scratch_dir.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

// Four tracks, 0 to 3 (C 0 and 1, H 0 and 1), of 16 records each, a record being a 16-byte header
// and 256 bytes of data. Built, that is 688 + 4 * 16 * 272 = 18096 bytes and 64 records. The
// offsets, counts and IDs expected in the tests below rest on this shape, so a change here changes
// them too.
Disk smallDisk() {
    Disk disk = testimage::formattedDisk('S', 2);
    disk.name = "SMALL";
    return disk;
}

// Applies `damage` to the description of a fresh smallDisk() before it is built, so cases cannot
// affect one another. A value put into sizeField or trackOffsetFields lands in the image as given,
// in place of the one the layout would yield; that is how the cases get headers that contradict
// their data.
Bytes imageOf(const std::function<void(Disk&)>& damage) {
    Disk disk = smallDisk();
    damage(disk);
    return testimage::buildImage({disk});
}

// Where track t of smallDisk() starts: behind the header, 16 records of 272
// bytes a track.
std::uint32_t trackOffset(int t) { return 688 + 16 * 272 * static_cast<std::uint32_t>(t); }

// A disk whose header ends at 0x2A0, as older tools wrote it: 160 entries,
// and what would be entries 160 to 163 is the first record.
Bytes shortHeaderImage() {
    Bytes image = testimage::buildImage({smallDisk()});
    // Takes out 16 bytes, four table entries of 4 bytes. The table starts at 0x20, so 160 entries
    // end at 0x20 + 640 = 672 = 0x2A0, where the first record now begins.
    image.erase(image.begin() + 0x2A0, image.begin() + 0x2B0);
    // Moves one little-endian 32-bit field down by the 16 bytes removed, for example 688 to 672.
    const auto shift = [&image](std::size_t at) {
        std::uint32_t v = std::uint32_t{image[at]} | std::uint32_t{image[at + 1]} << 8 |
                          std::uint32_t{image[at + 2]} << 16 | std::uint32_t{image[at + 3]} << 24;
        // Zero stands for a track that is absent and must stay zero: 0 - 16 would wrap to
        // 0xFFFFFFF0 and turn each unused entry into a wild offset.
        if (v != 0) v -= 16;
        for (int i = 0; i < 4; ++i) image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The size field shrinks with the image, 18096 to 18080; left as it was, the disk would also
    // count as truncated.
    shift(0x1C);
    // Runs after the erase, so it sees just the 160 entries that are left. A 161st step would
    // change the first bytes of track 0's first record.
    for (std::size_t entry = 0; entry < 160; ++entry) shift(0x20 + 4 * entry);
    return image;
}

// Disk A whose track 20 counts 0x1000 (16 with its bytes swapped), and whose
// R 7 stands first on track 21: the walk of track 20 ends there, its count
// met, and MUS100 reads R 7 from another track's records.
Disk diskAWithASectorPastItsTrack() {
    Disk disk = testimage::demoDisk('A');
    std::vector<testimage::Record>& track20 = disk.track(20)->records;
    // A copy, taken before the erase and before the loop below: the original is about to go, and
    // the copy must keep its own sector count and not take 0x1000.
    const testimage::Record seven = *disk.record(20, 7);
    track20.erase(track20.begin() + 6);
    // Fifteen records are left on track 20. None of them counts 15 or less, so the walk goes on
    // into track 21, where the moved R 7 is the 16th record walked and its own count of 16 ends
    // the walk.
    for (testimage::Record& rec : track20) rec.sectorCount = 0x1000;
    std::vector<testimage::Record>& track21 = disk.track(21)->records;
    track21.insert(track21.begin(), seven);
    return disk;
}

// Reads in binary mode, so line ends arrive as they are stored. A file that cannot be opened gives
// "", which the caller must check for: a search in an empty text would otherwise blame the missing
// row and not the missing file.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

// Each row pairs one image with the kind, class and exact wording it must yield. The sound image
// is built once, and its size goes into the expected texts, so offsets such as "at 18096" follow
// the layout without being typed in.
TEST(DiskScan, EachKindOnAnImageThatShowsIt) {
    const Bytes sound = testimage::buildImage({smallDisk()});
    const auto size = static_cast<std::uint32_t>(sound.size());
    // One disk more than the 64 that are read. The row with exactly 64 disks and zeros behind them
    // covers the other side of that limit.
    const std::vector<Disk> many(65, smallDisk());
    // Some expected numbers come from the bytes of the image. 2000 bytes of 0xAB give the size
    // field 0xABABABAB = 2880154539. Cutting 300 bytes off the sound image removes the last record
    // (272 bytes) and 28 data bytes of the one before, whose header still counts, hence 15 of 16
    // records.
    struct Case {
        AnomalyKind kind;
        AnomalyClass anomalyClass;
        Bytes image;
        std::string particulars;  // of the first found
    } cases[] = {
        {AnomalyKind::NotD88, AnomalyClass::Damage, Bytes(2000, 0xAB),
         "size field 2880154539 is beyond the end of the 2000-byte file and no track offset lies inside it"},
        {AnomalyKind::NotD88, AnomalyClass::Damage, Bytes(300, 0x41),
         "the 300-byte file is shorter than one disk header (688 bytes)"},
        {AnomalyKind::NotD88, AnomalyClass::Damage, Bytes(),
         "the 0-byte file is shorter than one disk header (688 bytes)"},
        {AnomalyKind::TrailingBytes, AnomalyClass::Note, testimage::concat({sound, Bytes(100, 0x1A)}),
         "100 bytes after the last disk (at " + std::to_string(size) + "), all 0x1A padding"},
        {AnomalyKind::TrailingBytes, AnomalyClass::Note, testimage::concat({sound, Bytes{1, 2, 3}}),
         "3 bytes after the last disk (at " + std::to_string(size) + ")"},
        {AnomalyKind::TooManyDisks, AnomalyClass::Damage, testimage::buildImage(many),
         "the image holds more than 64 disks; only the first 64 are read"},
        // 64 disks and a header's worth of zero bytes: padding, not a 65th disk.
        {AnomalyKind::TrailingBytes, AnomalyClass::Note,
         testimage::concat({testimage::buildImage(std::vector<Disk>(64, smallDisk())), Bytes(688, 0)}),
         "688 bytes after the last disk (at " + std::to_string(64 * size) + "), all 0x00 padding"},
        // A header of zeros has the size 0: the directory reads it and steps
        // no further.
        {AnomalyKind::DiskNotReached, AnomalyClass::Damage, testimage::concat({sound, sound, Bytes(688, 0), sound}),
         "a disk header at " + std::to_string(2 * size + 688) + ", after disk 2 at " + std::to_string(2 * size) +
             " whose size field is 0: the directory reads that header again and goes no further, so this disk is not "
             "checked (and d88cut does not cut it)"},
        // A header alone, whose size field is the very bytes left.
        {AnomalyKind::DiskNotReached, AnomalyClass::Damage,
         testimage::concat({sound, Bytes(688, 0), testimage::buildDisk(Disk{})}),
         "a disk header at " + std::to_string(size + 688) + ", after disk 1 at " + std::to_string(size) +
             " whose size field is 0: the directory reads that header again and goes no further, so this disk is not "
             "checked (and d88cut does not cut it)"},
        {AnomalyKind::TrailingBytes, AnomalyClass::Note, testimage::concat({sound, Bytes(688, 0), Bytes(1000, 0xAB)}),
         "1000 bytes after the last disk (at " + std::to_string(size + 688) +
             ") that the directory never reaches; they hold no disk header"},
        // Zeros to the end after a disk: padding, even where they would make
        // a header.
        {AnomalyKind::TrailingBytes, AnomalyClass::Note, testimage::concat({sound, Bytes(688, 0), Bytes(5000, 0)}),
         "5688 bytes after the last disk (at " + std::to_string(size) + "), all 0x00 padding"},
        {AnomalyKind::Truncated, AnomalyClass::Damage, imageOf([size](Disk& d) { d.sizeField = size + 1000; }),
         "the file ends 1000 bytes before this disk's end (offset 0 + size field " + std::to_string(size + 1000) + ")"},
        {AnomalyKind::ShortTrackTable, AnomalyClass::Note, shortHeaderImage(),
         "the first track starts at 0x2A0, below byte 688: the table holds 160 entries, and the entries from there "
         "on are track data"},
        {AnomalyKind::TrackOffsetOutOfRange, AnomalyClass::Damage,
         imageOf([](Disk& d) { d.trackOffsetFields[5] = 100; }), "track 5 at offset 100: inside the header"},
        {AnomalyKind::TrackOffsetOutOfRange, AnomalyClass::Damage,
         imageOf([size](Disk& d) { d.trackOffsetFields[5] = size + 1; }),
         "track 5 at offset " + std::to_string(size + 1) + ": beyond the size field"},
        // The first byte past the disk: the next disk's header, or the end.
        {AnomalyKind::TrackOffsetOutOfRange, AnomalyClass::Damage,
         imageOf([size](Disk& d) { d.trackOffsetFields[5] = size; }),
         "track 5 at offset " + std::to_string(size) +
             ": at the size field, the first byte past the disk (it holds no record of the disk)"},
        {AnomalyKind::TrackOffsetOutOfRange, AnomalyClass::Damage,
         imageOf([size](Disk& d) { d.sizeField = size + 0x80000000u; }),
         "track 0 at offset 688: the disk's size field is 2 GiB or more: no track of it is read"},
        {AnomalyKind::TrackOffsetOutOfRange, AnomalyClass::Damage, imageOf([](Disk& d) { d.sizeField = 0x80000000u; }),
         "track 0 at offset 688: the disk's size field is 2 GiB or more: no track of it is read"},
        {AnomalyKind::TrackOrder, AnomalyClass::Note, imageOf([](Disk& d) { std::swap(d.tracks[0], d.tracks[1]); }),
         "track 1 (offset 688) is stored before track 0 (offset 5040)"},
        {AnomalyKind::TrackStartShared, AnomalyClass::Note,
         imageOf([](Disk& d) { d.trackOffsetFields[3] = trackOffset(2); }),
         "track 3 starts where track 2 does (at " + std::to_string(trackOffset(2)) + ")"},
        {AnomalyKind::TrackCutShort, AnomalyClass::Damage, Bytes(sound.begin(), sound.end() - 300),
         "track 3: the walk ends (end of the file) after 15 of the 16 records its headers declare"},
        // 15 records that declare 15, R 7 absent, where the disk's other
        // tracks hold R 1 to 16.
        {AnomalyKind::SectorMissing, AnomalyClass::Damage, imageOf([](Disk& d) {
             std::vector<testimage::Record>& records = d.track(2)->records;
             records.erase(records.begin() + 6);
             // The count has to drop along with the record. With 16 left in the headers, the walk
             // would take the first record of track 3 as its 16th and the track would show an
             // overrun as well.
             for (testimage::Record& rec : records) rec.sectorCount = 15;
         }),
         "track 2: R 7 missing, which the disk's other tracks hold (R 1 to 16)"},
        {AnomalyKind::TrackOverrun, AnomalyClass::Note, imageOf([](Disk& d) { d.record(1, 16)->sectorCount = 17; }),
         "track 1: the walk runs on past the start of another track (at " + std::to_string(trackOffset(2)) +
             ") over 32 of its records; the last record before it counts 17"},
        {AnomalyKind::TrackOverrun, AnomalyClass::Note, imageOf([](Disk& d) {
             // No record of track 2 ends the walk at 16, and the 17th record walked, the first of
             // track 3, counts 16, which is already passed. So the walk goes on to the disk's end,
             // over the 16 records of track 3. In the row above, a count of 17 on track 1 lets the
             // walk run over tracks 2 and 3 in the same way, 32 records.
             for (testimage::Record& rec : d.track(2)->records) rec.sectorCount = 0x1000;
         }),
         "track 2: the walk runs on past the start of another track (at " + std::to_string(trackOffset(3)) +
             ") over 16 of its records; the last record before it counts 4096, which is 16 with its bytes swapped"},
        {AnomalyKind::TrackOverrun, AnomalyClass::Damage, testimage::buildImage({diskAWithASectorPastItsTrack()}),
         "MUS100 reads track 20 (C 10, H 0, R 7) from the records of another track"},
        {AnomalyKind::CountMismatch, AnomalyClass::Note, imageOf([](Disk& d) { d.record(2, 3)->sectorCount = 3; }),
         "track 2: sector counts 3 on 1, 16 on 2 records"},
        {AnomalyKind::SizeCodeMismatch, AnomalyClass::Note, imageOf([](Disk& d) { d.record(1, 4)->data.resize(100); }),
         "track 1 (C 0, H 1, R 4, N 1): data size 100, not 256"},
        {AnomalyKind::IdSlotMismatch, AnomalyClass::Note, imageOf([](Disk& d) { d.record(2, 5)->c = 7; }),
         "track 2 (C 7, H 0, R 5, N 1) in the slot of C 1, H 0"},
        {AnomalyKind::DuplicateId, AnomalyClass::Note, imageOf([](Disk& d) { d.record(3, 9)->r = 8; }),
         "track 3 (C 1, H 1, R 8, N 1) twice; the copies' data differ, the first is read"},
        {AnomalyKind::DuplicateId, AnomalyClass::Note, imageOf([](Disk& d) {
             d.record(3, 9)->data = d.record(3, 8)->data;
             // The new R is set last, so that no lookup of R 9 comes after the track has two
             // records of R 8 and none of R 9.
             d.record(3, 9)->r = 8;
         }),
         "track 3 (C 1, H 1, R 8, N 1) twice; the copies' data are the same, the first is read"},
        // Copies that differ in their last byte only.
        {AnomalyKind::DuplicateId, AnomalyClass::Note, imageOf([](Disk& d) {
             d.record(3, 9)->data = d.record(3, 8)->data;
             // Flipping a bit makes the byte differ whatever value it had; the length stays equal,
             // so a comparison has to reach the last byte to tell the copies apart.
             d.record(3, 9)->data.back() ^= 1;
             d.record(3, 9)->r = 8;
         }),
         "track 3 (C 1, H 1, R 8, N 1) twice; the copies' data differ, the first is read"},
        {AnomalyKind::SectorStatus, AnomalyClass::Damage, imageOf([](Disk& d) {
             // Statuses are grouped by value: the two records of 0xB0 share one particular that
             // names the first of them, and 0x99 must not be added to their count.
             d.record(0, 7)->status = 0xB0;
             d.record(1, 2)->status = 0xB0;
             d.record(1, 3)->status = 0x99;
         }),
         "2 records with status 0xB0 data CRC error, the first track 0 (C 0, H 0, R 7, N 1)"},
        {AnomalyKind::DeletedData, AnomalyClass::Note, imageOf([](Disk& d) { d.record(0, 2)->deleted = 0x10; }),
         "track 0 (C 0, H 0, R 2, N 1): deleted-data byte 0x10"},
        // The status a dump writes with the deleted mark: no error.
        {AnomalyKind::DeletedData, AnomalyClass::Note, imageOf([](Disk& d) { d.record(0, 2)->status = 0x10; }),
         "track 0 (C 0, H 0, R 2, N 1): status 0x10, deleted data read without error"},
        {AnomalyKind::MixedDensity, AnomalyClass::Note, imageOf([](Disk& d) { d.record(0, 2)->density = 0x40; }),
         "density bytes 0x00 on 63, 0x40 on 1 records"},
        {AnomalyKind::WriteProtected, AnomalyClass::Note, imageOf([](Disk& d) { d.writeProtect = 0x10; }),
         "write-protect byte 0x10"},
        {AnomalyKind::UnknownMedia, AnomalyClass::Note, imageOf([](Disk& d) { d.mediaType = 0x55; }),
         "media type 0x55"},
        {AnomalyKind::LongName, AnomalyClass::Note, imageOf([](Disk& d) { d.name = "SEVENTEEN BYTES!!"; }),
         "no zero byte in the 17 bytes of the name field: the name runs into the reserved bytes"},
    };
    // The same three checks serve each row: the kind is present, its wording is among the
    // particulars kept, and its class is right. Other kinds that the same damage brings along are
    // not looked at; what must be absent is tested further down.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kindInfo(c.kind).name << ": " << c.particulars);
        const Collected found = collect(c.image);
        const TalliedAnomaly* match = found.find(c.kind);
        // ASSERT leaves the whole test, not just this case, so rows after a kind that is not found
        // do not run. It has to stand before the pointer is used below.
        ASSERT_NE(nullptr, match) << found.describe();
        // The wording may stand anywhere among the particulars kept, as one image can hold several
        // places of a kind.
        EXPECT_NE(match->particulars.end(),
                  std::find(match->particulars.begin(), match->particulars.end(), c.particulars))
            << found.describe();
        EXPECT_EQ(c.anomalyClass, match->anomalyClass);
    }
}

TEST(DiskScan, SoundImagesHaveNone) {
    for (const Bytes& image : {testimage::demoImage(), testimage::buildImage({smallDisk()})}) {
        const Collected found = collect(image);
        // Comparing the description with "" covers all kinds at once, and a failure prints which
        // anomalies were found.
        EXPECT_EQ("", found.describe());
        EXPECT_FALSE(found.result.damaged);
    }
}

TEST(DiskScan, DiskWithNoTrackIsOnlyEmpty) {
    // No track offset at all: no table to read past, and a header whose size
    // field lies inside the file is a D88 disk all the same.
    Disk empty;
    empty.name = "EMPTY";
    // The empty disk is a bare header, and smallDisk() begins right behind it. Finding two disks
    // shows that a disk without tracks is still stepped over by its size field.
    const Collected found = collect(testimage::buildImage({empty, smallDisk()}));
    EXPECT_EQ("", found.describe());
    ASSERT_EQ(2u, found.disks.size());
    EXPECT_EQ(0, found.disks[0].tracksPresent);
}

TEST(DiskScan, WhatASoundDiskIsNotCalled) {
    // A track offset at the size field is not walked: the next disk's header
    // ("SECOND...") is no record of the first. A deleted-data status is no
    // damage. Neither makes a sound disk damaged.
    Disk first = testimage::demoDisk('A');
    first.name = "FIRST";
    // Built once just to learn the disk's length. Filling in entry 100 and changing a status byte
    // add no bytes, so in the final image that offset falls exactly on the header of the second
    // disk.
    const Bytes firstBytes = testimage::buildImage({first});
    first.trackOffsetFields[100] = static_cast<std::uint32_t>(firstBytes.size());
    first.record(20, 7)->status = 0x10;
    Disk second = smallDisk();
    second.name = "SECOND";
    const Collected found = collect(testimage::buildImage({first, second}));
    ASSERT_EQ(2u, found.disks.size());
    EXPECT_EQ(nullptr, found.find(AnomalyKind::SectorStatus)) << found.describe();
    // Had the header of the second disk been read as a record of track 100, its name would be the
    // ID: 'S' is 83 as C, in the slot of C 50.
    EXPECT_EQ(nullptr, found.find(AnomalyKind::IdSlotMismatch)) << found.describe();
    ASSERT_NE(nullptr, found.find(AnomalyKind::TrackOffsetOutOfRange));
    EXPECT_EQ(1, found.find(AnomalyKind::TrackOffsetOutOfRange)->count);
    // Entry 100 is not zero, yet it does not count as a track present; the 80 are the disk's own.
    EXPECT_EQ(80, found.disks[0].tracksPresent);
    EXPECT_TRUE(found.result.damaged);  // the offset is damage of a disk that d88cut cuts
}

TEST(DiskScan, ManyOfAKindAreCountedWithTheirFirstPlaces) {
    Disk disk = smallDisk();
    // Five places of one kind, two more than the three particulars that are kept, so the count and
    // the list must part.
    for (int r = 1; r <= 5; ++r) disk.record(0, r)->data.resize(100);
    disk.record(1, 1)->status = 0xA0;
    disk.record(1, 2)->status = 0xA0;
    disk.record(1, 3)->status = 0xE0;
    const Collected found = collect(testimage::buildImage({disk}));
    const TalliedAnomaly* sizes = found.find(AnomalyKind::SizeCodeMismatch);
    ASSERT_NE(nullptr, sizes);
    EXPECT_EQ(5, sizes->count);
    ASSERT_EQ(3u, sizes->particulars.size());
    EXPECT_EQ("track 0 (C 0, H 0, R 3, N 1): data size 100, not 256", sizes->particulars[2]);
    const TalliedAnomaly* statuses = found.find(AnomalyKind::SectorStatus);
    ASSERT_NE(nullptr, statuses);
    EXPECT_EQ(3, statuses->count);  // the records, in one particular a value
    EXPECT_EQ(
        (std::vector<std::string>{"2 records with status 0xA0 ID CRC error, the first track 1 (C 0, H 1, R 1, N 1)",
                                  "1 record with status 0xE0 no address mark, the first track 1 (C 0, H 1, R 3, N 1)"}),
        statuses->particulars);

    // With the tracks listed, each place is handed out as it is found, with no limit of three: all
    // 5 sizes, and the 3 statuses one by one where the tally has two particulars.
    InfoOptions every;
    every.listTracks = true;
    const Collected listed = collect(testimage::buildImage({disk}), every);
    int sizePlaces = 0, statusPlaces = 0;
    for (const Collected::Place& p : listed.places) {
        // Adds the result of the comparison, 1 for a place of that kind and 0 for another.
        sizePlaces += p.kind == AnomalyKind::SizeCodeMismatch;
        statusPlaces += p.kind == AnomalyKind::SectorStatus;
    }
    EXPECT_EQ(5, sizePlaces);
    EXPECT_EQ(3, statusPlaces);
    EXPECT_EQ(4u, listed.tracks.size());
}

TEST(DiskScan, TrackOrderIsSaidOnceAndAShortTableOnlyWhereItIsOne) {
    // Two tracks out of order: one line for the disk.
    Disk swapped = smallDisk();
    // The offsets of tracks 0 to 3 become 5040, 688, 13744 and 9392: two separate pairs out of
    // order, which still make one anomaly.
    std::swap(swapped.tracks[0], swapped.tracks[1]);
    std::swap(swapped.tracks[2], swapped.tracks[3]);
    const Collected order = collect(testimage::buildImage({swapped}));
    ASSERT_NE(nullptr, order.find(AnomalyKind::TrackOrder));
    EXPECT_EQ(1, order.find(AnomalyKind::TrackOrder)->count);
    // An offset below 688 that is not before every other entry is no shorter
    // table, only an offset inside the header.
    Disk inside = smallDisk();
    // The same 0x2A0 that entry 0 holds in shortHeaderImage(), but here in entry 3 while track 0
    // starts at 688. The message gives it in decimal, 672.
    inside.trackOffsetFields[3] = 0x2A0;
    const Collected found = collect(testimage::buildImage({inside}));
    EXPECT_EQ(nullptr, found.find(AnomalyKind::ShortTrackTable)) << found.describe();
    ASSERT_NE(nullptr, found.find(AnomalyKind::TrackOffsetOutOfRange));
    EXPECT_EQ("track 3 at offset 672: inside the header",
              found.find(AnomalyKind::TrackOffsetOutOfRange)->particulars[0]);
}

TEST(DiskScan, EachStatusValueMeansWhatTheDumpersWrite) {
    // No known meaning and no error are separate things: 0x00 has no meaning to tell and is no
    // error, while 0x20 and 0xFF are unknown and count as errors. 0x10 is the reverse, a known
    // meaning without an error.
    struct Case {
        std::uint8_t status;
        const char* meaning;  // nullptr: none known
        bool error;
    } cases[] = {
        {0x00, nullptr, false},          {0x10, "deleted data, read without error", false},
        {0xA0, "ID CRC error", true},    {0xB0, "data CRC error", true},
        {0xE0, "no address mark", true}, {0xF0, "no data mark", true},
        {0x20, nullptr, true},           {0xFF, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // Both sides may be null, and a std::string cannot be made from a null pointer, so null is
        // replaced by a word first. Turning both into strings also compares the text and not the
        // addresses.
        EXPECT_EQ(c.meaning == nullptr ? std::string("(none)") : c.meaning,
                  statusMeaning(c.status) == nullptr ? std::string("(none)") : statusMeaning(c.status));
        EXPECT_EQ(c.error, statusIsError(c.status));
    }
}

TEST(DiskScan, ListsOfValuesSayHowManyMore) {
    Disk disk = smallDisk();
    // R 1 to 11 get the counts 101 to 111 and five records keep 16, which makes 12 values: eight
    // are listed and "4 more" stands for the rest. The 16th record is one of the five, so the walk
    // still ends at the end of the track.
    for (int r = 1; r <= 11; ++r) disk.record(2, r)->sectorCount = static_cast<std::uint16_t>(100 + r);
    const Collected found = collect(testimage::buildImage({disk}));
    const TalliedAnomaly* counts = found.find(AnomalyKind::CountMismatch);
    ASSERT_NE(nullptr, counts);
    EXPECT_EQ(
        "track 2: sector counts 16 on 5, 101 on 1, 102 on 1, 103 on 1, 104 on 1, 105 on 1, 106 on 1, 107 on 1 "
        "records, and 4 more values",
        counts->particulars.front());
}

TEST(DiskScan, DuplicatesOfOneLargeRecordAreComparedByADigest) {
    // One record of 60,000 bytes and 4,000 bare copies of its ID: each copy
    // differs (it holds nothing), and none re-reads the first.
    testimage::Track track;
    testimage::Record large;
    // The large record and its 4000 copies. The copies take this count over, so the walk reaches
    // the last of them.
    large.sectorCount = 4001;
    large.data = Bytes(60000, 0x5A);
    track.records.push_back(large);
    testimage::Record bare = large;
    // Only the data goes; the ID stays that of the large record, which is what makes each copy a
    // duplicate. Reading the first record anew for each copy would come to 4000 * 60000 = 240
    // million bytes.
    bare.data.clear();
    for (int i = 0; i < 4000; ++i) track.records.push_back(bare);
    Disk disk;
    disk.tracks = {track};
    const Collected found = collect(testimage::buildImage({disk}));
    const TalliedAnomaly* duplicates = found.find(AnomalyKind::DuplicateId);
    ASSERT_NE(nullptr, duplicates);
    // Each copy counts as one duplicate, although the wording says "twice" for the first pair.
    EXPECT_EQ(4000, duplicates->count);
    EXPECT_EQ("track 0 (C 0, H 0, R 1, N 1) twice; the copies' data differ, the first is read",
              duplicates->particulars.front());
}

TEST(DiskScan, RealImagesShowWhatTheirSourcesSay) {
    const std::filesystem::path dir = D88CUT_REAL_IMAGES_DIR;
    // The folder is set when the build is configured and need not exist; without it the test is
    // skipped and not failed.
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no real images at " << dir
                     << ": they are kept beside the project (../shared/real-images), or configure with "
                        "-DD88CUT_REAL_IMAGES_DIR=FOLDER";
    struct Case {
        const char* file;
        std::vector<std::string> kinds;
    } cases[] = {
        {"FM7BaseCode_mousedemo.d77", {}},
        {"HuBASIC_Format_2D.d88", {"long-name"}},           // an 18-byte name
        {"Legacy89DiskKit_test.d88", {"track-cut-short"}},  // the last track holds 1 of 16 records
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Collected found = collect(testimage::readFile(dir / c.file));
        // Gathers the kinds tallied under each disk, in the order the tally gives them. The
        // comparison is exact, so a kind too many fails as much as one that is absent, and an
        // empty list demands a disk with no anomaly.
        std::vector<std::string> kinds;
        for (const DiskFacts& disk : found.disks) {
            for (const TalliedAnomaly& a : disk.anomalies.all()) kinds.push_back(kindInfo(a.kind).name);
        }
        EXPECT_EQ(c.kinds, kinds);
    }
}

TEST(AnomalyKinds, TheReadmeAndTheManualPageListEachAsTheTableDoes) {
    const std::string readme = fileText(std::filesystem::path(D88CUT_SOURCE_DIR) / "README.md");
    const std::string manual = fileText(std::filesystem::path(D88CUT_SOURCE_DIR) / "man" / "d88info.1");
    // Guards the searches below: an unreadable file comes back as "" and is reported here once.
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(manual.empty());
    std::size_t rows = 0;
    for (const AnomalyKindInfo& info : kAnomalyKinds) {
        SCOPED_TRACE(info.name);
        // Compares addresses, not contents: kindInfo() has to return the very element of
        // kAnomalyKinds that names this kind.
        EXPECT_EQ(&info, &kindInfo(info.kind)) << "the table in the order of the kinds";
        // The whole row is built and searched for, so a description, class or yes/no that differs
        // by one character from the table fails. A new kind, or new wording, has to go into the
        // README and the manual page together with the table.
        const std::string row = std::string("| `") + info.name + "` | " + info.what + " | " +
                                className(info.anomalyClass) + " | " + (info.manyADisk ? "yes" : "no") + " |";
        EXPECT_NE(std::string::npos, readme.find(row)) << row;
        std::string roffName;
        // The manual page writes a hyphen as a backslash and a hyphen, so "long-name" is looked
        // for as "long\-name".
        for (const char* p = info.name; *p != '\0'; ++p)
            roffName += *p == '-' ? std::string("\\-") : std::string(1, *p);
        const std::string entry =
            ".BR " + roffName + " \" (" + className(info.anomalyClass) + ")\"\n" + info.what + ".";
        EXPECT_NE(std::string::npos, manual.find(entry)) << entry;
        ++rows;
    }
    // No row of a kind the table does not have.
    std::istringstream lines(readme);
    std::size_t readmeRows = 0;
    for (std::string line; std::getline(lines, line);) {
        // Takes a line as a row of this table if it begins with a code-quoted name and has a class
        // column; rows of other tables lack one of the two. Each kind was found above, so equal
        // counts mean that the README has no row beyond them.
        if (line.rfind("| `", 0) == 0 &&
            (line.find("| note |") != std::string::npos || line.find("| damage |") != std::string::npos)) {
            ++readmeRows;
        }
    }
    EXPECT_EQ(rows, readmeRows);
}

// With --tracks each record is listed once, by its place in the file: a walk
// that goes on over records another walk listed says where it joins that walk
// and how many records it shares, and lists them no more. Track 2 starts at
// record 6 of track 0, so its walk passes the last 11 records of track 0 and
// then 5 of track 1, as its count of 16 lets it.
TEST(DiskScan, PlacesOfTracksThatAreNotWalkedStayWithTheirTracks) {
    const Bytes image = imageOf([](Disk& disk) {
        // smallDisk() has no track 5 or 7, so these entries are the only ones there. 100 lies
        // inside the header and 0x7FFFFFF0, 16 bytes below 2 GiB, far past the 18096 bytes of the
        // image. Neither is walked, yet each place must carry its own track number and not that of
        // the last track walked.
        disk.trackOffsetFields[5] = 100;
        disk.trackOffsetFields[7] = 0x7FFFFFF0;
    });
    InfoOptions options;
    options.listTracks = true;
    const Collected c = collect(image, options);
    std::vector<int> tracks;
    for (const Collected::Place& p : c.places) {
        if (p.kind == AnomalyKind::TrackOffsetOutOfRange) tracks.push_back(p.track);
    }
    EXPECT_EQ((std::vector<int>{5, 7}), tracks);
}

TEST(DiskScan, TracksListEachRecordOnceAndSayWhereTheyJoin) {
    // 688 + 5 * 272 = 2048, the sixth record of track 0. From there 11 records are left up to
    // 5040, where track 1 starts, and 16 - 11 = 5 are taken from it. Track 2's own records stay in
    // the image, but no entry leads to them any more.
    const Bytes image = imageOf([](Disk& disk) { disk.trackOffsetFields[2] = trackOffset(0) + 5 * 272; });
    InfoOptions options;
    options.listTracks = true;
    const Collected c = collect(image, options);
    ASSERT_EQ(4u, c.tracks.size()) << "tracks 0 to 3 walked";
    EXPECT_EQ(16u, c.tracks[0].second.size());
    EXPECT_EQ(16u, c.tracks[1].second.size());
    // The track is still listed, with no record under it; the joins below tell where its records
    // are.
    EXPECT_EQ(0u, c.tracks[2].second.size()) << "every record of track 2's walk was listed before";
    EXPECT_EQ(16u, c.tracks[3].second.size());
    ASSERT_EQ(2u, c.joins.size());
    // One join for each earlier walk that is met, in file order: 11 records at 2048 listed by
    // track 0, then 5 at 5040 listed by track 1.
    const Collected::Join first{2, 0, 0, 0, trackOffset(0) + 5 * 272, 11};
    const Collected::Join second{2, 0, 0, 1, trackOffset(1), 5};
    for (const auto& [expected, seen] : {std::pair{first, c.joins[0]}, std::pair{second, c.joins[1]}}) {
        EXPECT_EQ(expected.track, seen.track);
        EXPECT_EQ(expected.after, seen.after);
        EXPECT_EQ(expected.disk, seen.disk);
        EXPECT_EQ(expected.listedBy, seen.listedBy);
        EXPECT_EQ(expected.position, seen.position);
        EXPECT_EQ(expected.records, seen.records);
    }
    // The shared records' anomalies (the ID-slot mismatch of every one of
    // them on track 2) are tallied, not listed again.
    EXPECT_TRUE(std::none_of(c.places.begin(), c.places.end(), [](const Collected::Place& p) {
        return p.track == 2 && p.kind == AnomalyKind::IdSlotMismatch;
    }));
    ASSERT_NE(nullptr, c.find(AnomalyKind::IdSlotMismatch));
    // All 16 records on the walk carry C 0 (11 with H 0, 5 with H 1), while the slot of track 2 is
    // C 1, H 0. The tally counts them even though no place is listed.
    EXPECT_EQ(16, c.find(AnomalyKind::IdSlotMismatch)->count);

    // The same image and options again, now through the printed report: the joins must come out
    // with the same numbers as the collected ones.
    const std::string text = reportOf(image, options);
    const std::string line = "    track 2: (joins the walk of track 0 of disk 0 at " +
                             std::to_string(trackOffset(0) + 5 * 272) +
                             ": 11 records listed there) (joins the walk of track 1 of disk 0 at " +
                             std::to_string(trackOffset(1)) + ": 5 records listed there)\n";
    EXPECT_NE(std::string::npos, text.find(line)) << text;
    options.json = true;
    const nlohmann::json report = nlohmann::json::parse(reportOf(image, options));
    // Picked by its position in the array, so the next check confirms that it is track 2.
    const nlohmann::json& track2 = report["disks"][0]["tracks"][2];
    EXPECT_EQ(2, track2["track"]);
    EXPECT_EQ(nlohmann::json::array(), track2["ids"]);
    // Both sides are parsed values, so spacing and the order of keys do not matter, but the order
    // of the two joins does.
    EXPECT_EQ(
        nlohmann::json::parse(R"([{"after":0,"disk":0,"track":0,"at":)" + std::to_string(trackOffset(0) + 5 * 272) +
                              R"(,"records":11},{"after":0,"disk":0,"track":1,"at":)" + std::to_string(trackOffset(1)) +
                              R"(,"records":5}])"),
        track2["joins"]);
}
