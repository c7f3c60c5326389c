// The windowed file access under the reader: every read must deliver exactly
// the bytes of the file at the position asked, wherever the window stands.
#include "d88/image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/support/byte_assert.h"
#include "tests/support/scratch_dir.h"

using testimage::Bytes;

namespace {

// Holds a file of three windows and 1234 bytes, so that reads have to move the window, and a copy
// of its bytes in memory to compare with.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        contents_.resize(3 * ImageFile::kWindowSize + 1234);
        for (std::size_t i = 0; i < contents_.size(); ++i) {
            // i * 7 alone would repeat every 256 bytes. The added i / 251 shifts the pattern, so
            // byte 0 is 0 but byte 256 is 1, and data from a wrong position shows.
            contents_[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        }
        ASSERT_TRUE(file_.open(dir_.write("f.bin", contents_).u8string().c_str()));
    }

    // What the file holds from `position`: at most count bytes.
    Bytes expected(std::uint64_t position, std::size_t count) const {
        // Also keeps the subtraction below from wrapping round, as both values are unsigned.
        if (position >= contents_.size()) return {};
        const auto from = contents_.begin() + static_cast<std::ptrdiff_t>(position);
        return Bytes(from, from + static_cast<std::ptrdiff_t>(std::min(count, contents_.size() - position)));
    }

    // Returns just the bytes delivered, so a short read shows in the length. A byte counted as
    // delivered but not written would still be 0xEE.
    Bytes read(std::size_t count) {
        Bytes out(count, 0xEE);
        out.resize(file_.read(out.data(), count));
        return out;
    }

    // Members are destroyed in reverse order, so file_ goes before the directory that holds its
    // file.
    testimage::ScratchDir dir_;
    Bytes contents_;
    ImageFile file_;
};

}  // namespace

TEST_F(ImageFileTest, ReadsAcrossAndBeyondTheWindow) {
    const std::uint64_t w = ImageFile::kWindowSize;
    const std::uint64_t size = contents_.size();
    struct Case {
        const char* name;
        std::uint64_t position;
        std::size_t count;
    } cases[] = {
        {"start of the file", 0, 16},
        {"crossing the end of a window", w - 10, 20},
        {"larger than the window", 5, 2 * w + 100},
        {"up to the end of the file", size - 30, 30},
        {"past the end of the file", size - 10, 100},
        {"at the end of the file", size, 4},
        {"far past the end", size + 5000, 4},
        {"back at the start", 3, 5},
    };
    // One ImageFile serves all cases, so each starts with the window where the case before left
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A seek past the end of the file succeeds; it is the read after it that comes back empty.
        ASSERT_TRUE(file_.seekTo(c.position));
        EXPECT_TRUE(testimage::sameBytes(expected(c.position, c.count), read(c.count)));
    }
    // Reaching the end of the file is not a read fault.
    EXPECT_FALSE(file_.readFailed());
}

TEST_F(ImageFileTest, RandomWalksMatchTheFile) {
    // The fixed seed makes every run take the same steps, so a failing step number can be
    // repeated.
    std::mt19937 random(2026);
    std::uint64_t position = 0;
    ASSERT_TRUE(file_.seekTo(0));
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        switch (random() % 3) {
            case 0:
                // Reaches up to 299 bytes past the end, so empty reads are part of the walk.
                position = random() % (contents_.size() + 300);
                ASSERT_TRUE(file_.seekTo(position));
                break;
            case 1: {
                const auto by = static_cast<std::uint32_t>(random() % 600);
                position += by;
                ASSERT_TRUE(file_.seekTo(position));
                break;
            }
            default: {
                const std::size_t count = random() % 700;
                const Bytes got = read(count);
                ASSERT_TRUE(testimage::sameBytes(expected(position, count), got));
                // Moves on by what arrived, not by what was asked, since the next read may follow
                // without a seek.
                position += got.size();
            }
        }
    }
}

TEST_F(ImageFileTest, PositionBeyondWhatCanBeSoughtDeliversNothing) {
    EXPECT_FALSE(file_.seekTo(kLargestFilePosition + 1));
    // A refused seek must not leave the old position in force, or this would deliver the start of
    // the file.
    EXPECT_EQ(0u, read(4).size());
    EXPECT_TRUE(file_.seekTo(kLargestFilePosition - 2));
    EXPECT_FALSE(file_.seekTo(kLargestFilePosition + 8));
    EXPECT_EQ(0u, read(4).size());
    ASSERT_TRUE(file_.seekTo(100));  // a good position is taken again
    EXPECT_TRUE(testimage::sameBytes(expected(100, 8), read(8)));
}

TEST(ImageFileLarge, ReachesPositionsBeyondTwoGibibytesUpToTheReadLimit) {
    // A sparse file: 32-bit seeks (Windows' fseek) would wrap or fail beyond
    // 2^31; nothing at or past the read limit is read, from a file as from a
    // copied pipe.
    const testimage::ScratchDir dir;
    const std::uint64_t far = ImageFile::kReadLimit - 5;
    const std::filesystem::path path = dir.path() / "large.bin";
    // The file has to exist before resize_file can extend it.
    testimage::writeFile(path, {});
    std::filesystem::resize_file(path, far);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "far bytes";
    }
    ImageFile file;
    ASSERT_TRUE(file.open(path.u8string().c_str()));
    ASSERT_TRUE(file.seekTo(far));
    Bytes got(9);
    // Nine bytes were written from 5 below the limit, so five lie under it and the other four are
    // never delivered.
    ASSERT_EQ(5u, file.read(got.data(), got.size()));
    got.resize(5);
    EXPECT_EQ(testimage::bytesOf("far b"), got);
    ASSERT_TRUE(file.seekTo(ImageFile::kReadLimit));
    // The file does hold a byte here, so it is the limit and not the end of the file that stops
    // the read.
    EXPECT_EQ(0u, file.read(got.data(), 1));
    EXPECT_FALSE(file.readFailed());
}
