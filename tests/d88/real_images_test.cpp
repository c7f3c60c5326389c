// Real images from other tools, kept beside the project: the reader must agree
// with what their sources say they hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "d88/d88_image.h"

namespace {

struct RealImage {
    const char* file;
    const char* name;  // the first 16 bytes of the stored name
    int records;       // over all tracks
};

}  // namespace

TEST(RealImages, ReaderListsAndReadsEveryRecord) {
    const std::filesystem::path dir = D88CUT_REAL_IMAGES_DIR;
    if (!std::filesystem::is_directory(dir)) {
        if (D88CUT_REQUIRE_REAL_IMAGES) FAIL() << "no real images at " << dir << ", and they are required";
        GTEST_SKIP() << "no real images at " << dir
                     << ": they are kept beside the project (../shared/real-images), or configure with "
                        "-DD88CUT_REAL_IMAGES_DIR=FOLDER";
    }
    const RealImage images[] = {
        {"FM7BaseCode_mousedemo.d77", "MOUSEDEMO", 80 * 16},
        {"HuBASIC_Format_2D.d88", "by_github_ORYZAP", 80 * 16},  // an 18-byte name, cut to 16
        {"Legacy89DiskKit_test.d88", "TEST DISK", 79 * 16 + 1},  // the last track holds 1 of 16 records
    };
    static std::uint8_t ids[4 * 65535];
    for (const RealImage& image : images) {
        SCOPED_TRACE(image.file);
        D88Image reader;
        ASSERT_TRUE(reader.open((dir / image.file).u8string().c_str()));
        ASSERT_EQ(1, reader.diskCount());
        ASSERT_TRUE(reader.selectDisk(0));
        EXPECT_STREQ(image.name, reader.diskName());
        EXPECT_EQ(0x00, reader.mediaType());  // 2D
        int records = 0;
        int tracks = 0;
        for (int track = 0; track < kTrackCount; ++track) {
            const int listed = reader.listSectorIds(track, ids, sizeof ids);
            if (listed > 0) ++tracks;
            for (int i = 0; i < listed; i += 4, ++records) {
                std::uint8_t data[256];
                EXPECT_EQ(256, reader.readSector(track, ids[i], ids[i + 1], ids[i + 2], ids[i + 3], data, 256))
                    << "track " << track << " R " << int{ids[i + 2]};
            }
        }
        EXPECT_EQ(80, tracks);
        EXPECT_EQ(image.records, records);
    }
}
