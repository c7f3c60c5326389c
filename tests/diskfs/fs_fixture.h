#ifndef TESTS_DISKFS_FS_FIXTURE_H
#define TESTS_DISKFS_FS_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "d88/d88_image.h"
#include "diskfs/file_system.h"
#include "tests/support/image_builder.h"

// A reader on an image held in memory, its first disk selected, and its
// file system as the layer reads it.
class FsTest : public ::testing::Test {
protected:
    bool read(const testimage::Disk& disk, const FileSystemFormat* forced = nullptr) {
        image_ = testimage::buildImage({disk});
        reader_ = std::make_unique<D88Image>();
        EXPECT_TRUE(reader_->openSource(memorySource(image_.data(), image_.size())));
        EXPECT_TRUE(reader_->selectDisk(0));
        return readFileSystem(*reader_, forced, listing_);
    }
    const DiskFile* file(const std::string& path) const {
        for (const DiskFile& f : listing_.files) {
            if (f.path == path && !f.deleted) return &f;
        }
        return nullptr;
    }
    testimage::Bytes bytesOf(const std::string& path, std::uint8_t fill = 0, bool endAtEof = false) {
        const DiskFile* f = file(path);
        if (f == nullptr) return {};
        return fileBytes(*reader_, listing_, *f, fill, endAtEof);
    }
    // The kinds of the anomalies found, in order, by name.
    std::string kinds() const {
        std::string out;
        for (const FsAnomaly& a : listing_.anomalies)
            out += (out.empty() ? "" : " ") + std::string(fsAnomalyInfo(a.kind).name);
        return out;
    }
    const FileSystemListing& listing() const { return listing_; }

private:
    testimage::Bytes image_;
    std::unique_ptr<D88Image> reader_;
    FileSystemListing listing_;
};

#endif
