// d88info's check on an image whose reads fail, in process: a memory stream
// whose reads of a range of bytes fail (glibc's fopencookie).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88_image.h"
#include "demo_image.h"
#include "info_collect.h"

namespace {

struct Failing {
    const testimage::Bytes* bytes;
    std::size_t failFrom, failTo;
    std::size_t position = 0;
};

ssize_t readFailing(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<Failing*>(cookie);
    if (source->position >= source->failFrom && source->position < source->failTo) {
        errno = EIO;
        return -1;
    }
    const std::size_t stop = source->position < source->failFrom ? source->failFrom : source->bytes->size();
    const std::size_t end = std::min({source->position + size, stop, source->bytes->size()});
    const std::size_t count = end > source->position ? end - source->position : 0;
    std::memcpy(buffer, source->bytes->data() + source->position, count);
    source->position += count;
    return static_cast<ssize_t>(count);
}

int seekFailing(void* cookie, off64_t* offset, int whence) {
    auto* source = static_cast<Failing*>(cookie);
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(source->position)
                                              : static_cast<off64_t>(source->bytes->size());
    source->position = static_cast<std::size_t>(base + *offset);
    *offset = base + *offset;
    return 0;
}

class Discard : public ReportWriter {
public:
    void beginImage(const ImageHead&) override {}
    void beginDisk(const DiskHead&) override {}
    void endDisk(const DiskFacts& disk) override { readErrors.push_back(disk.readError); }
    void endImage(bool, int) override {}
    void beginTrack(int) override {}
    void record(const SectorHeader&) override {}
    void endTrack() override {}
    void sharedTrack(int, int) override {}
    void place(int, AnomalyKind, AnomalyClass, const std::string&) override {}
    std::vector<bool> readErrors;
};

}  // namespace

TEST(InfoReadFault, TheDiskThatMetAReadErrorIsSaidAndTheCheckFails) {
    testimage::Layout layout;
    const testimage::Bytes image = testimage::demoImage(&layout);
    // Reads of Disk B's tracks fail; its header and the other disks read well.
    Failing source{&image, layout.diskOffsets[1] + 8192, layout.diskOffsets[2]};
    D88Image reader;
    ASSERT_TRUE(reader.openStream(
        fopencookie(&source, "rb", cookie_io_functions_t{readFailing, nullptr, seekFailing, nullptr})));
    ASSERT_EQ(3, reader.diskCount());
    Discard writer;
    const CheckResult result = checkImage("image.d88", reader, InfoOptions{}, writer);
    EXPECT_EQ(EIO, result.readError);
    EXPECT_EQ((std::vector<bool>{false, true, false}), writer.readErrors);
}
