// The disk directory that open builds, and disk selection.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/d88/reader_fixture.h"
#include "tests/support/byte_assert.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

// The smallest disk with something to read: a 688-byte header, one 16-byte record header and 256
// bytes of data, 960 bytes in all. Its only sector is R 1 on track 0.
Disk namedDisk(const std::string& name, std::uint8_t media = 0x00) {
    Disk disk;
    disk.name = name;
    disk.mediaType = media;
    disk.tracks.push_back(trackOf(0, {1}));
    return disk;
}

// The extra bytes come after the last disk and no size field counts them. 687 of them are one too
// few for a header; 2000 leave room for one.
Bytes withTail(Bytes bytes, std::size_t extra) {
    bytes.resize(bytes.size() + extra, 0xEE);
    return bytes;
}

}  // namespace

// Each case pairs an image with the number of disks the directory must list and whether the reader
// must report that the file holds more than it lists.
TEST_F(ReaderTest, CountsTheCompleteDiskHeaders) {
    const Bytes one = testimage::buildImage({namedDisk("ONE")});
    Disk zeroSize = namedDisk("ZERO");
    zeroSize.sizeField = 0;
    Disk huge = namedDisk("HUGE");
    huge.sizeField = 0x80000000u;  // the next header would lie at 2^31
    // With 960 bytes a disk, the 65th header starts at 64 * 960 = 61440 and is complete, so it
    // counts as a further disk although the directory stops at 64.
    const std::vector<Disk> many(65, namedDisk("MANY"));
    const std::vector<Disk> sixtyFour(64, namedDisk("MANY"));
    Disk lastOfMany = namedDisk("LAST");
    lastOfMany.sizeField = 0;
    // Only the last disk has size 0, so the directory fills up in the normal way and the zero
    // matters just for the question whether more disks follow.
    std::vector<Disk> endedBy0(64, namedDisk("MANY"));
    endedBy0.back() = lastOfMany;
    struct Case {
        const char* name;
        Bytes image;
        int disks;
        bool more;
    } cases[] = {
        {"empty file", {}, 0, false},
        {"one byte short of a header", Bytes(687, 0), 0, false},
        {"size field equal to the file length", one, 1, false},
        {"trailing piece shorter than a header", withTail(one, 687), 1, false},
        {"three disks", testimage::buildImage({namedDisk("A"), namedDisk("B"), namedDisk("C")}), 3, false},
        {"more than 64 disks", testimage::buildImage(many), 64, true},
        {"64 disks", testimage::buildImage(sixtyFour), 64, false},
        {"64 disks and a piece shorter than a header", withTail(testimage::buildImage(sixtyFour), 687), 64, false},
        // The 64th header would be listed again as the 65th.
        {"64 disks, the last of size 0", withTail(testimage::buildImage(endedBy0), 2000), 64, false},
        // Would otherwise list the same header 64 times.
        {"size field 0", withTail(testimage::buildImage({zeroSize}), 2000), 1, false},
        {"next header at 2^31", withTail(testimage::buildImage({huge}), 2000), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens a new reader for each case, so no count or flag is carried over from the case
        // before.
        openImage(c.image);
        EXPECT_EQ(c.disks, reader().diskCount());
        EXPECT_EQ(c.more, reader().holdsMoreDisks());
    }
}

TEST_F(ReaderTest, HeaderAtTwoGibibytesIsNotListed) {
    // A real header at exactly 2^31 in a sparse file: positions from there on
    // count as negative, so the directory ends before it.
    Disk big = namedDisk("BIG");
    big.sizeField = 0x80000000u;
    const Bytes first = testimage::buildImage({big});
    const Bytes second = testimage::buildImage({namedDisk("FAR")});
    openImage(first);
    {
        // Grows the file to exactly 2^31 bytes, so that the append below puts the second header
        // where the first disk's size field points.
        std::filesystem::resize_file(path(), 0x80000000u);
        // Append mode keeps the existing content, where a plain output stream would empty the
        // file. The enclosing block closes the stream, so the bytes are written out before the
        // reader opens the file again.
        std::ofstream out(path(), std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size()));
    }
    // The fixture opened the file while it was still 960 bytes long; a second open builds the
    // directory from the grown one.
    ASSERT_TRUE(reader().open(path().u8string().c_str()));
    EXPECT_EQ(1, reader().diskCount());
    EXPECT_EQ(-1, reader().diskOffsetOf(1));
}

// The disks are taken in the order 1, 2, 0, so a selection has to work backwards as well as
// forwards.
TEST_F(ReaderTest, SelectsEachDiskByItsHeader) {
    openDisks({namedDisk("FIRST", 0x10), namedDisk("SECOND", 0x20), namedDisk("SIXTEEN CHARS!!!", 0x30)});
    ASSERT_TRUE(reader().selectDisk(1));
    EXPECT_STREQ("SECOND", reader().diskName());
    EXPECT_EQ(0x20, reader().mediaType());
    ASSERT_TRUE(reader().selectDisk(2));
    EXPECT_STREQ("SIXTEEN CHARS!!!", reader().diskName());  // all 16 bytes, terminated
    // Going from a name of 16 characters to one of 5 also shows that nothing of the longer name is
    // left behind.
    ASSERT_TRUE(reader().selectDisk(0));
    EXPECT_STREQ("FIRST", reader().diskName());
    EXPECT_EQ(0x10, reader().mediaType());
}

TEST_F(ReaderTest, FailedSelectionLeavesNoCurrentDisk) {
    openDisks({namedDisk("ONLY", 0x20)});
    std::uint8_t buffer[256];
    for (int index : {1, -1}) {
        SCOPED_TRACE(index);
        // Selects a good disk before each bad index, so that the failed selection has a current
        // disk to give up.
        ASSERT_TRUE(reader().selectDisk(0));
        EXPECT_FALSE(reader().selectDisk(index));
        EXPECT_EQ(-1, reader().mediaType());
        EXPECT_STREQ("", reader().diskName());
        // Disk 0 does hold this sector, so the 0 comes from having no current disk and not from a
        // missing record.
        EXPECT_EQ(0, reader().readSector(0, 0, 0, 1, 1, buffer, 256));
    }
}

TEST_F(ReaderTest, DiskIndexesOutsideTheDirectoryAreRefusedEverywhere) {
    openDisks({namedDisk("FIRST"), namedDisk("SECOND")});
    // Covers the index on either side of the two listed disks, the one past a full directory of
    // 64, and both ends of int, where arithmetic on an unchecked index would overflow.
    for (const int index : {-1, 2, 64, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(reader().selectDisk(index));
        EXPECT_EQ(-1, reader().diskOffsetOf(index));
        EXPECT_EQ(0u, reader().diskSizeOf(index));
        EXPECT_EQ(nullptr, reader().diskHeaderOf(index));
    }
    // The refused indexes must not have harmed the directory: a listed disk can still be selected.
    EXPECT_TRUE(reader().selectDisk(1));
    ASSERT_NE(nullptr, reader().diskHeaderOf(1));
    // The stored header begins with the disk name, so its first six bytes identify the disk.
    EXPECT_EQ(0, std::memcmp(reader().diskHeaderOf(1), "SECOND", 6));
}

TEST_F(ReaderTest, HeaderIsSelectedAsTheDirectoryReadIt) {
    openDisks({namedDisk("FIRST", 0x10), namedDisk("SECOND", 0x20)});
    // The file shrinks under the open reader to the middle of the second
    // header: the header read whole is still the disk's, its records are gone.
    std::filesystem::resize_file(path(), std::filesystem::file_size(path()) - 100 - 272);
    // The file is now 2 * 960 - 372 = 1548 bytes long, while the second header runs from 960 up to
    // 1648. Its last 100 bytes are gone, so selection has to work from what open read.
    EXPECT_TRUE(reader().selectDisk(1));
    EXPECT_EQ(0x20, reader().mediaType());
    EXPECT_STREQ("SECOND", reader().diskName());
    std::uint8_t buffer[256];
    // The record would start at 1648, past the new end of the file, so no data can be delivered.
    EXPECT_EQ(0, reader().readSector(0, 0, 0, 1, 1, buffer, 256));
}

// A null path is a request to close and succeeds, even on a reader that never had an image open.
TEST_F(ReaderTest, OpenWithNoPathClosesTheImage) {
    openDisks({namedDisk("ONE")});
    EXPECT_TRUE(reader().open(nullptr));
    EXPECT_EQ(0, reader().diskCount());
    EXPECT_EQ(-1, reader().mediaType());
    EXPECT_FALSE(reader().selectDisk(0));
    D88Image fresh;
    EXPECT_TRUE(fresh.open(nullptr));
    EXPECT_EQ(0, fresh.diskCount());
}

TEST(ReaderOpen, RefusesWhatCannotBeReadAsAFile) {
    const testimage::ScratchDir dir;
    D88Image reader;
    EXPECT_FALSE(reader.open((dir.path() / "missing.d88").u8string().c_str()));
    EXPECT_FALSE(reader.open(dir.path().u8string().c_str()));  // a directory
    EXPECT_FALSE(reader.selectDisk(0));
}

// Written out by hand from the format, so the builder and the reader cannot
// share a misreading of it: one disk "HAND", media 0x20, track 1 at 0x2B0 holding
// one record C 0 H 1 R 7 N 1 with the 4 data bytes 'd' '8' '8' '!'.
TEST(ReaderHandWritten, ReadsAMinimalImage) {
    // Zero-filled, so every field not set below reads as 0: the rest of the name and the offsets
    // of the other tracks.
    Bytes image(0x2B0 + 16 + 4, 0);
    const std::uint8_t name[] = {'H', 'A', 'N', 'D'};
    std::memcpy(image.data(), name, sizeof name);
    image[0x1B] = 0x20;
    // Numbers are stored with the low byte first: 0xC4 and 0x02 make 0x2C4, which is 0x2B0 + 16 +
    // 4.
    image[0x1C] = 0xC4;  // disk size 0x2C4 = 708
    image[0x1D] = 0x02;
    image[0x24] = 0xB0;  // track 1 at 0x2B0
    image[0x25] = 0x02;
    // The first four bytes are C, H, R and N, the next two the sector count, and the last two of
    // the 16-byte header the data size, here 4.
    const std::uint8_t record[] = {0, 1, 7, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 'd', '8', '8', '!'};
    std::memcpy(image.data() + 0x2B0, record, sizeof record);

    const testimage::ScratchDir dir;
    D88Image reader;
    ASSERT_TRUE(reader.open(dir.write("hand.d88", image).u8string().c_str()));
    ASSERT_EQ(1, reader.diskCount());
    ASSERT_TRUE(reader.selectDisk(0));
    EXPECT_STREQ("HAND", reader.diskName());
    EXPECT_EQ(0x20, reader.mediaType());
    std::uint8_t data[8] = {};
    // N 1 stands for 256 bytes, but the record stores 4, and the stored size decides what is
    // returned.
    ASSERT_EQ(4, reader.readSector(1, 0, 1, 7, 1, data, 8));
    EXPECT_EQ(0, std::memcmp(data, "d88!", 4));
    std::uint8_t ids[8] = {};
    // The result counts bytes, four for each record, so one record gives 4.
    ASSERT_EQ(4, reader.listSectorIds(1, ids, 8));
    EXPECT_TRUE(testimage::sameBytes(Bytes{0, 1, 7, 1}, Bytes(ids, ids + 4)));
}
