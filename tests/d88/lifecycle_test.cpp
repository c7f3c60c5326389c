// A reader used more than once: every open starts afresh, and what a reader
// says about its disks after a failed selection or a close is fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "d88/image_file.h"
#include "tests/d88/reader_fixture.h"
#include "tests/support/byte_assert.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

// The disk holds one record of 256 bytes, so it takes 688 + 16 + 256 = 960 bytes. trackOf's
// default count says 16 records where one is stored, so a walk of the track is ended by the disk's
// size, not by the count.
Disk namedDisk(const std::string& name, std::uint8_t media) {
    Disk disk;
    disk.name = name;
    disk.mediaType = media;
    disk.tracks.push_back(trackOf(0, {1}));
    return disk;
}

// Asks for C 0, H 0, R 1, N 1 of track 0, the one record namedDisk stores: 256 when that disk is
// current, 0 when no disk is.
int bootBytes(D88Image& reader) {
    std::uint8_t sector[256];
    return reader.readSector(0, 0, 0, 1, 1, sector, 256);
}

// A stream that holds `bytes`, for openStream.
std::FILE* streamOf(const Bytes& bytes) {
    // Null when the stream cannot be made or filled; openStream refuses null, so the caller's
    // ASSERT_TRUE reports it.
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return nullptr;
    // The write leaves the position at the end, and C wants a repositioning between writing a
    // stream and reading it.
    std::rewind(stream);
    return stream;
}

}  // namespace

// Each case brings a reader into another state with the image of three disks, then opens the image
// of one. Anything kept from before would show as a second disk, an old name or media type, or an
// old error.
TEST(ReaderLifecycle, EachOpenListsOnlyItsOwnImage) {
    const testimage::ScratchDir dir;
    const std::string three =
        dir.write("three.d88",
                  testimage::buildImage({namedDisk("ONE", 0x10), namedDisk("TWO", 0x20), namedDisk("THREE", 0x30)}))
            .u8string();
    const std::string single = dir.write("single.d88", testimage::buildImage({namedDisk("SINGLE", 0x40)})).u8string();
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the path as an
        // argument. An ASSERT that fails inside one leaves only that lambda; the test body goes
        // on.
        void (*before)(D88Image&, const std::string& three);
    } cases[] = {
        {"after an open", [](D88Image& r, const std::string& t) { ASSERT_TRUE(r.open(t.c_str())); }},
        {"after an open and a selection",
         [](D88Image& r, const std::string& t) {
             ASSERT_TRUE(r.open(t.c_str()));
             // Index 2 exists only in the image of three, so a selection carried over would point
             // past the single disk.
             ASSERT_TRUE(r.selectDisk(2));
         }},
        {"after a failed open",
         [](D88Image& r, const std::string& t) {
             // The good open comes first, so that the failed one has a directory of three disks to
             // forget.
             ASSERT_TRUE(r.open(t.c_str()));
             ASSERT_FALSE(r.open((t + ".missing").c_str()));
             EXPECT_EQ(0, r.diskCount());
             EXPECT_FALSE(r.selectDisk(0));
         }},
        {"after a close",
         [](D88Image& r, const std::string& t) {
             ASSERT_TRUE(r.open(t.c_str()));
             // A null name closes the reader and counts as success.
             ASSERT_TRUE(r.open(nullptr));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D88Image reader;
        c.before(reader, three);
        ASSERT_TRUE(reader.open(single.c_str()));
        EXPECT_EQ(1, reader.diskCount());
        // The image opened before had a disk at index 1; this one has index 0 alone, so the offset
        // is -1 and the selection below fails.
        EXPECT_EQ(-1, reader.diskOffsetOf(1));
        EXPECT_FALSE(reader.selectDisk(1));
        ASSERT_TRUE(reader.selectDisk(0));
        EXPECT_STREQ("SINGLE", reader.diskName());
        EXPECT_EQ(0x40, reader.mediaType());
        EXPECT_EQ(256, bootBytes(reader));
        EXPECT_FALSE(reader.holdsMoreDisks());
        EXPECT_EQ(0u, reader.diskSizeOf(1)) << "one past the directory";
        EXPECT_EQ(0, reader.readError());
        EXPECT_EQ(0, reader.readFailures());
    }
}

// What walks of one image found never answers for another: two images whose
// first and last tracks store the same IDs in different orders, each read
// after the other. The last track lies far outside the window of the first,
// so its headers are the ones the reader keeps across walks.
TEST(ReaderLifecycle, WalksOfAnEarlierImageAnswerNothingAfterAReopen) {
    const testimage::ScratchDir dir;
    std::vector<std::string> paths;
    constexpr int kLastTrack = 79;
    for (const bool reversed : {false, true}) {
        testimage::Disk disk = testimage::formattedDisk(reversed ? 'R' : 'F', 40);
        for (const std::size_t track : {std::size_t{0}, std::size_t{kLastTrack}}) {
            // The same IDs now stand at other positions: a header remembered from the other image
            // would lead to the wrong record's data.
            if (reversed) std::reverse(disk.tracks[track].records.begin(), disk.tracks[track].records.end());
        }
        paths.push_back(dir.write(reversed ? "reversed.d88" : "forward.d88", testimage::buildImage({disk})).u8string());
    }
    const auto sectors = [](D88Image& reader) {
        Bytes all;
        // Track 79 is C 39, H 1: 79 / 2 and 79 % 2.
        for (const int track : {0, kLastTrack}) {
            for (int r = 1; r <= 16; ++r) {
                Bytes one(256);
                // Cut to what was delivered, so a sector not found adds nothing and the joined
                // bytes come out shorter.
                one.resize(
                    static_cast<std::size_t>(reader.readSector(track, track / 2, track % 2, r, 1, one.data(), 256)));
                all.insert(all.end(), one.begin(), one.end());
            }
        }
        return all;
    };
    D88Image together;
    // The order is forward, reversed, forward, reversed; the second round is needed for the
    // forward image to be read after the reversed one too.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            // A fresh reader for each path has no earlier image to remember, so its answers are
            // the measure for the reader that is reused.
            D88Image alone;
            ASSERT_TRUE(alone.open(path.c_str()));
            ASSERT_TRUE(alone.selectDisk(0));
            ASSERT_TRUE(together.open(path.c_str()));
            ASSERT_TRUE(together.selectDisk(0));
            EXPECT_TRUE(testimage::sameBytes(sectors(alone), sectors(together)));
        }
    }
}

TEST(ReaderLifecycle, OpenStreamReadsAsOpenDoesAndOwnsTheStream) {
    const Bytes image = testimage::buildImage({namedDisk("ONE", 0x10), namedDisk("TWO", 0x20)});
    D88Image reader;
    ASSERT_TRUE(reader.openStream(streamOf(image)));
    EXPECT_EQ(2, reader.diskCount());
    ASSERT_TRUE(reader.selectDisk(1));
    EXPECT_STREQ("TWO", reader.diskName());
    EXPECT_EQ(256, bootBytes(reader));
    // A second stream replaces the first, which the reader closes.
    ASSERT_TRUE(reader.openStream(streamOf(testimage::buildImage({namedDisk("THREE", 0x30)}))));
    EXPECT_EQ(1, reader.diskCount());
    // A refused stream still ends the earlier image: its one disk is no longer listed, nor can it
    // be selected.
    EXPECT_FALSE(reader.openStream(nullptr));
    EXPECT_EQ(0, reader.diskCount());
    EXPECT_FALSE(reader.selectDisk(0));
}

TEST_F(ReaderTest, WhatTheReaderSaysWithNoCurrentDisk) {
    Disk zeroSize = namedDisk("ZERO", 0x20);
    zeroSize.sizeField = 0;  // ends the directory after this disk
    openDisks({namedDisk("FIRST", 0x10), zeroSize, namedDisk("NEVER LISTED", 0x30)});
    ASSERT_EQ(2, reader().diskCount());
    // Taken once and compared in every case below, which holds because each case writes the same
    // three disks again.
    const std::int64_t secondOffset = reader().diskOffsetOf(1);
    EXPECT_GT(secondOffset, 0);
    struct Case {
        const char* name;
        void (*state)(D88Image&);
        const char* diskName;
        int mediaType;
        std::uint32_t diskSize;
        int disks;
    } cases[] = {
        {"a failed selection", [](D88Image& r) { EXPECT_FALSE(r.selectDisk(5)); }, "", -1, 0, 2},
        {"one past the end", [](D88Image& r) { EXPECT_FALSE(r.selectDisk(2)); }, "", -1, 0, 2},
        {"index -1", [](D88Image& r) { EXPECT_FALSE(r.selectDisk(-1)); }, "", -1, 0, 2},
        // A close forgets the directory and the media type; the name and size
        // of the last disk stay, but no sector can be read.
        {"a close", [](D88Image& r) { EXPECT_TRUE(r.open(nullptr)); }, "FIRST", -1, 688 + 16 + 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes a new reader as well as a new file, so no case sees the state the one before it
        // left.
        openDisks({namedDisk("FIRST", 0x10), zeroSize, namedDisk("NEVER LISTED", 0x30)});
        // With FIRST current beforehand, an empty name afterwards shows that a failed selection
        // drops the current disk instead of keeping it.
        ASSERT_TRUE(reader().selectDisk(0));
        EXPECT_STREQ("FIRST", reader().diskName());
        c.state(reader());
        EXPECT_STREQ(c.diskName, reader().diskName());
        EXPECT_EQ(c.mediaType, reader().mediaType());
        EXPECT_EQ(c.diskSize, reader().diskSize());
        EXPECT_EQ(c.disks, reader().diskCount());
        // With 2 disks listed the offsets are 0 and secondOffset; after a close, with 0 listed,
        // both are -1.
        EXPECT_EQ(c.disks > 0 ? 0 : -1, reader().diskOffsetOf(0));
        EXPECT_EQ(c.disks > 1 ? secondOffset : -1, reader().diskOffsetOf(1));
        EXPECT_EQ(-1, reader().diskOffsetOf(2));
        // Checked after the close as well, where the name and size still answer although nothing
        // can be read.
        EXPECT_EQ(0, bootBytes(reader()));
    }
}

TEST(ImageFileLifecycle, ReadsFromTheStartAndForgetsAnEarlierFile) {
    const testimage::ScratchDir dir;
    Bytes first(3 * ImageFile::kWindowSize), second(3 * ImageFile::kWindowSize);
    for (std::size_t i = 0; i < second.size(); ++i) {
        // The two fills differ at the positions read back: at 4 the first file holds 4 + 7 = 11
        // and the second holds 4, so a stale byte is noticed.
        first[i] = static_cast<std::uint8_t>(i % 241 + 7);
        second[i] = static_cast<std::uint8_t>(i % 251);
    }
    ImageFile file;
    std::uint8_t byte = 0;
    EXPECT_FALSE(file.seekTo(4));  // never opened
    EXPECT_EQ(0u, file.read(&byte, 1));

    ASSERT_TRUE(file.open(dir.write("first.bin", first).u8string().c_str()));
    std::uint8_t head[4];
    ASSERT_EQ(4u, file.read(head, 4));  // no seek: from the start
    EXPECT_TRUE(testimage::sameBytes(Bytes(first.begin(), first.begin() + 4), Bytes(head, head + 4)));
    // Beyond the first window's length, so that the first file has been read in two places before
    // the second is opened.
    ASSERT_TRUE(file.seekTo(ImageFile::kWindowSize + 100));
    ASSERT_EQ(1u, file.read(&byte, 1));

    // The window of the first file must not answer for the second.
    ASSERT_TRUE(file.open(dir.write("second.bin", second).u8string().c_str()));
    // The first two positions were read in the first file, the third was not: both remembered and
    // new places must come from the second file.
    for (const std::uint64_t at : {std::uint64_t{4}, std::uint64_t{ImageFile::kWindowSize + 100},
                                   std::uint64_t{2 * ImageFile::kWindowSize + 7}}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(file.seekTo(at));
        ASSERT_EQ(1u, file.read(&byte, 1));
        EXPECT_EQ(second[at], byte);
    }
    // A seek past the end of the file succeeds and the read after it delivers nothing; only a
    // position above the largest one is refused.
    EXPECT_TRUE(file.seekTo(kLargestFilePosition));
    EXPECT_EQ(0u, file.read(&byte, 1));
    EXPECT_FALSE(file.seekTo(kLargestFilePosition + 1));
}
