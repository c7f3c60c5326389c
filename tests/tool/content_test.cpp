// d88info's content fingerprint and its notes on data: the same for two dumps
// of the same sectors whatever the file around them, different where a
// sector differs; data repeated under another ID, and sectors of one byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "tests/support/image_builder.h"
#include "tests/support/info_collect.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

Disk smallDisk() {
    Disk disk = testimage::formattedDisk('S', 3);
    disk.name = "SMALL";
    return disk;
}

std::array<std::uint8_t, 20> contentOf(const Bytes& image) {
    const Collected c = collect(image);
    EXPECT_EQ(1u, c.disks.size());
    return c.disks.empty() ? std::array<std::uint8_t, 20>{} : c.disks[0].content;
}

}  // namespace

TEST(Content, TheSameSectorsInAnotherFileGiveTheSameContent) {
    const auto base = contentOf(testimage::buildImage({smallDisk()}));
    const std::vector<std::pair<const char*, std::function<Bytes()>>> same = {
        {"another name and write-protect byte",
         [] {
             Disk d = smallDisk();
             d.name = "OTHER";
             d.writeProtect = 0x10;
             return testimage::buildImage({d});
         }},
        {"tracks stored last to first (other track offsets)",
         [] {
             Disk d = smallDisk();
             std::reverse(d.tracks.begin(), d.tracks.end());
             return testimage::buildImage({d});
         }},
        {"a larger size field and padding behind the disk",
         [] {
             Disk d = smallDisk();
             const Bytes plain = testimage::buildDisk(d);
             d.sizeField = static_cast<std::uint32_t>(plain.size() + 4096);
             Bytes image = testimage::buildImage({d});
             image.resize(plain.size() + 4096, 0x1A);
             return image;
         }},
        {"an empty track offset where the other has none",
         [] {
             Disk d = smallDisk();
             testimage::Track empty;
             empty.index = 100;
             d.tracks.push_back(empty);
             return testimage::buildImage({d});
         }},
    };
    for (const auto& [what, image] : same) EXPECT_EQ(base, contentOf(image())) << what;

    const std::vector<std::pair<const char*, std::function<void(Disk&)>>> differ = {
        {"one data byte", [](Disk& d) { d.record(3, 5)->data[17] ^= 1; }},
        {"a data CRC error recorded", [](Disk& d) { d.record(3, 5)->status = 0xB0; }},
        {"a deleted-data mark", [](Disk& d) { d.record(3, 5)->deleted = 0x10; }},
        {"a sector's N", [](Disk& d) { d.record(3, 5)->n = 2; }},
        {"two records swapped", [](Disk& d) { std::swap(d.track(2)->records[0], d.track(2)->records[1]); }},
        {"a track in another slot", [](Disk& d) { d.track(5)->index = 7; }},
        {"the media type", [](Disk& d) { d.mediaType = 0x20; }},
        {"the data cut short by the end of the file", [](Disk&) {}},
    };
    for (const auto& [what, change] : differ) {
        Disk d = smallDisk();
        change(d);
        Bytes image = testimage::buildImage({d});
        if (std::string(what).find("end of the file") != std::string::npos) image.resize(image.size() - 10);
        EXPECT_NE(base, contentOf(image)) << what;
    }
}

// What the reader reads of a track that starts where another does is that
// track's records: the same content as those records stored twice.
TEST(Content, ATrackThatSharesItsStartCountsForBoth) {
    Disk shared = smallDisk(), twice = smallDisk();
    shared.trackOffsetFields[1] = 688;
    twice.track(1)->records = twice.track(0)->records;
    const auto sharedContent = contentOf(testimage::buildImage({shared}));
    EXPECT_EQ(sharedContent, contentOf(testimage::buildImage({twice})));
    EXPECT_NE(sharedContent, contentOf(testimage::buildImage({smallDisk()})));
}

TEST(Content, DataUnderAnotherIdIsNotedAndSectorsOfOneByteAreCounted) {
    Disk disk = smallDisk();
    disk.record(4, 9)->data = disk.record(1, 2)->data;  // a copy a dumper made
    disk.record(5, 1)->data = Bytes(256, 0xE5);         // formatted, never written
    disk.record(5, 2)->data = Bytes(256, 0xE5);
    // A copy under the same ID is a duplicate, not a second place of data.
    disk.track(2)->records.back() = *disk.record(2, 3);
    const Collected c = collect(testimage::buildImage({disk}));
    ASSERT_EQ(1u, c.disks.size());
    EXPECT_EQ(2, c.disks[0].uniformRecords);
    const TalliedAnomaly* same = c.find(AnomalyKind::SameDataOtherId);
    ASSERT_NE(nullptr, same) << c.describe();
    EXPECT_EQ(1, same->count);
    EXPECT_EQ(AnomalyClass::Note, same->anomalyClass);
    EXPECT_EQ("track 4 (C 2, H 0, R 9, N 1) holds the same 256 bytes as track 1 (C 0, H 1, R 2, N 1)",
              same->particulars.at(0));
    ASSERT_NE(nullptr, c.find(AnomalyKind::DuplicateId));

    // None on a sound disk, whose sectors all differ.
    EXPECT_EQ(nullptr, collect(testimage::buildImage({smallDisk()})).find(AnomalyKind::SameDataOtherId));
}

// A blank sector (one fill byte) is fingerprinted by its byte and its length,
// whatever blank sectors a worker met before it.
TEST(Content, BlankSectorsAreTakenByTheirFillByteAndLength) {
    const auto blank = [](std::uint8_t fill, std::size_t length) {
        Disk d = smallDisk();
        d.record(1, 2)->data = Bytes(length, fill);
        d.record(2, 3)->data = Bytes(256, 0x00);
        return d;
    };
    // Each as a worker that has met no blank sector yet finds it.
    const auto firstMet = [](const Disk& d) {
        std::array<std::uint8_t, 20> content{};
        std::thread([&] { content = contentOf(testimage::buildImage({d})); }).join();
        return content;
    };
    const Disk e5 = blank(0xE5, 256), f6 = blank(0xF6, 256), shortE5 = blank(0xE5, 128);
    const auto e5Content = firstMet(e5), shortContent = firstMet(shortE5);
    EXPECT_NE(e5Content, firstMet(f6));
    EXPECT_NE(e5Content, shortContent);
    std::thread([&] {
        const Collected c = collect(testimage::buildImage({e5, shortE5, f6, e5}));
        ASSERT_EQ(4u, c.disks.size());
        EXPECT_EQ(e5Content, c.disks[0].content);
        EXPECT_EQ(shortContent, c.disks[1].content);
        EXPECT_EQ(e5Content, c.disks[3].content);
        EXPECT_EQ(2, c.disks[1].uniformRecords);
    }).join();
}

// One fill byte is told from a record that differs only in its last byte,
// or is one byte long; and what one disk's check kept of its records (the
// data seen, each record's digest) is never taken for the next disk's.
TEST(Content, OnlyRecordsOfOneByteThroughoutAreBlank) {
    const auto withRecord = [](Bytes data) {
        Disk d = smallDisk();
        d.record(1, 2)->data = std::move(data);
        return d;
    };
    Bytes lastDiffers(256, 0xE5);
    lastDiffers.back() = 0xE6;
    Bytes firstDiffers(256, 0xE5);
    firstDiffers.front() = 0xE6;
    const struct {
        const char* what;
        Bytes data;
        long uniform;
    } cases[] = {
        {"one fill byte", Bytes(256, 0xE5), 1},
        {"its last byte differs", lastDiffers, 0},
        {"its first byte differs", firstDiffers, 0},
        {"one byte long", Bytes(1, 0x41), 1},
        {"no data", Bytes(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Collected alone = collect(testimage::buildImage({withRecord(c.data)}));
        ASSERT_EQ(1u, alone.disks.size());
        EXPECT_EQ(c.uniform, alone.disks[0].uniformRecords);
        // After a disk whose records were each of one byte, at the same
        // places: the same content as alone.
        Disk blankFirst = smallDisk();
        for (testimage::Track& t : blankFirst.tracks) {
            for (testimage::Record& rec : t.records) rec.data = Bytes(rec.data.size(), 0xE5);
        }
        const Collected after = collect(testimage::buildImage({blankFirst, withRecord(c.data)}));
        ASSERT_EQ(2u, after.disks.size());
        EXPECT_EQ(alone.disks[0].content, after.disks[1].content);
        EXPECT_EQ(c.uniform, after.disks[1].uniformRecords);
    }
}
