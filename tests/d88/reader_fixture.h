#ifndef TESTS_D88_READER_FIXTURE_H
#define TESTS_D88_READER_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "d88/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"

// Writes an image to a scratch file and opens a fresh reader on it.
class ReaderTest : public ::testing::Test {
protected:
    void openImage(const testimage::Bytes& bytes) {
        path_ = dir_.write("image.d88", bytes);
        reader_ = std::make_unique<D88Image>();
        ASSERT_TRUE(reader_->open(path_.u8string().c_str()));
    }
    void openDisks(const std::vector<testimage::Disk>& disks) { openImage(testimage::buildImage(disks)); }
    // Opens a one-disk image and selects it.
    void openDisk(const testimage::Disk& disk) {
        openDisks({disk});
        ASSERT_TRUE(reader_->selectDisk(0));
    }
    D88Image& reader() { return *reader_; }
    const std::filesystem::path& path() const { return path_; }

private:
    testimage::ScratchDir dir_;
    std::filesystem::path path_;
    std::unique_ptr<D88Image> reader_;
};

// A track of records with the given R numbers (C index / 2, H index % 2, N 1,
// 256 bytes of sectorPattern each), stored in the order given.
testimage::Track trackOf(int index, std::initializer_list<int> records, std::uint16_t count = 16);

#endif
