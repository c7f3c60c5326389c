// d88info's check on an image whose reads fail, in process: a memory stream
// whose reads of one disk's bytes fail.
#include <gtest/gtest.h>

#include <cerrno>

#include "d88/d88_image.h"
#include "tests/support/demo_image.h"
#include "tests/support/failing_source.h"
#include "tests/support/info_collect.h"
#include "tool/d88info/identity/fingerprint_tap.h"

namespace {

class Discard : public ReportWriter {
public:
    void beginImage(const ImageHead&) override {}
    void beginDisk(const DiskHead&) override {}
    void endDisk(const DiskFacts& disk) override {
        readErrors.push_back(disk.readFailed);
        fingerprinted.push_back(disk.fingerprint.taken);
        for (const TalliedAnomaly& a : disk.anomalies.all()) cutShort += a.kind == AnomalyKind::TrackCutShort;
    }
    void endImage(const ImageEnd& end) override { imageFingerprinted = end.fingerprint.taken; }
    void track(const TrackReport&) override {}
    std::vector<bool> readErrors, fingerprinted;
    bool imageFingerprinted = true;
    int cutShort = 0;
};

}  // namespace

TEST(InfoReadFault, TheDiskThatMetAReadErrorIsSaidAndTheCheckFails) {
    testimage::Layout layout;
    const testimage::Bytes image = testimage::demoImage(&layout);
    // Reads of Disk B's tracks fail; its header and the other disks read well.
    testimage::FailingSource source{&image, layout.diskOffsets[1] + 8192, layout.diskOffsets[2]};
    D88Image reader;
    auto tap = std::make_unique<FingerprintTap>(testimage::failingSource(source));
    FingerprintTap* fingerprints = tap.get();
    ASSERT_TRUE(reader.openSource(std::move(tap)));
    ASSERT_EQ(3, reader.diskCount());
    Discard writer;
    const CheckResult result =
        checkImage(SourceChain{sourcePart("image.d88", false)}, reader, InfoOptions{}, writer, fingerprints);
    EXPECT_EQ(EIO, result.readError);
    EXPECT_EQ((std::vector<bool>{false, true, false}), writer.readErrors);
    // No fingerprint stands for bytes that could not be read: from there on,
    // none is taken.
    EXPECT_EQ((std::vector<bool>{true, false, false}), writer.fingerprinted);
    EXPECT_FALSE(writer.imageFingerprinted);
    // A walk that a read error ended was not cut short by the image.
    EXPECT_EQ(0, writer.cutShort);
}
