// d88info's analysis: each kind of anomaly on an image built to show it, and
// none on sound images.
#include "disk_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "byte_assert.h"
#include "d88_image.h"
#include "demo_image.h"
#include "scratch_dir.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

// Every anomaly of the image and of each of its disks.
std::vector<Anomaly> analyse(const Bytes& image) {
    // Declared before the reader, the directory is destroyed after it, so the file is removed once
    // the reader is gone. When open() fails, the list is empty.
    const testimage::ScratchDir dir;
    D88Image reader;
    if (!reader.open(dir.write("image.d88", image).u8string().c_str())) return {};
    // The anomalies of the image come first, then those of the disks by index. The test on real
    // images compares the kinds in this order.
    std::vector<Anomaly> all = analyseImage(reader);
    for (int index = 0; index < reader.diskCount(); ++index) {
        for (Anomaly& a : analyseDisk(reader, index)) all.push_back(std::move(a));
    }
    return all;
}

// Four tracks of 16 records, a record being 16 bytes of header and 256 of data. Built, that is 688
// + 4 * 16 * 272 = 18096 bytes, with the tracks at 688, 5040, 9392 and 13744. The expected texts
// depend on this layout: 688 and 5040 under track-order, 63 + 1 records under mixed-density.
Disk smallDisk() {
    Disk disk = testimage::formattedDisk('S', 2);
    disk.name = "SMALL";
    return disk;
}

// Each call damages a fresh disk, so one case cannot affect another. The change comes before the
// bytes are laid out; cases that cut or append bytes work on a finished image instead.
Bytes imageOf(const std::function<void(Disk&)>& damage) {
    Disk disk = smallDisk();
    damage(disk);
    return testimage::buildImage({disk});
}

// A disk whose header ends at 0x2A0, as older tools wrote it: 160 entries,
// and what would be entries 160 to 163 is the first record.
Bytes shortHeaderImage() {
    Bytes image = testimage::buildImage({smallDisk()});
    // The 16 bytes taken out are four table entries of 4 bytes. The table starts at 0x20, so it
    // shrinks from (0x2B0 - 0x20) / 4 = 164 entries to 160.
    image.erase(image.begin() + 0x2A0, image.begin() + 0x2B0);
    const auto shift = [&image](std::size_t at) {
        std::uint32_t v = std::uint32_t{image[at]} | std::uint32_t{image[at + 1]} << 8 |
                          std::uint32_t{image[at + 2]} << 16 | std::uint32_t{image[at + 3]} << 24;
        // Everything behind the cut moved down by 16, so track 0 goes from 688 to 672, which is
        // 0x2A0. Zero stands for no track and has to stay zero; 16 less would wrap to 0xFFFFFFF0.
        if (v != 0) v -= 16;
        for (int i = 0; i < 4; ++i) image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The size field has to shrink with the image, from 18096 to 18080, or the disk would also
    // look truncated.
    shift(0x1C);
    for (std::size_t entry = 0; entry < 160; ++entry) shift(0x20 + 4 * entry);
    return image;
}

}  // namespace

// A case passes when one anomaly has both its kind and its exact text; others on the same image
// are allowed, because one damage can show in several ways. The text of a size or an offset is
// built from sound.size() where it depends on the image. Under track-cut-short, the 300 bytes cut
// off are the last record's 272 and 28 of the fifteenth's data, and the fifteenth still counts as
// walked.
TEST(DiskAnalysis, EachKindOnAnImageThatShowsIt) {
    const Bytes sound = testimage::buildImage({smallDisk()});
    struct Case {
        const char* kind;
        AnomalyClass anomalyClass;
        Bytes image;
        std::string particulars;
    } cases[] = {
        {"not-d88", AnomalyClass::Damage, Bytes(2000, 0xAB),
         "size field 2880154539 is beyond the end of the 2000-byte file and no track offset lies inside it"},
        {"not-d88", AnomalyClass::Damage, Bytes(300, 0x41),
         "the 300-byte file is shorter than one disk header (688 bytes)"},
        {"trailing-bytes", AnomalyClass::Note, testimage::concat({sound, Bytes(100, 0x1A)}),
         "100 bytes after the last disk (at " + std::to_string(sound.size()) + "), all 0x1A padding"},
        {"trailing-bytes", AnomalyClass::Note, testimage::concat({sound, Bytes{1, 2, 3}}),
         "3 bytes after the last disk (at " + std::to_string(sound.size()) + ")"},
        {"truncated", AnomalyClass::Damage,
         imageOf([&sound](Disk& d) { d.sizeField = static_cast<std::uint32_t>(sound.size() + 1000); }),
         "the file ends 1000 bytes before this disk's end (offset 0 + size field " +
             std::to_string(sound.size() + 1000) + ")"},
        {"short-track-table", AnomalyClass::Note, shortHeaderImage(),
         "the first track starts at 0x2A0, below byte 688: the table holds 160 entries, and the entries from there "
         "on are track data"},
        {"track-offset-out-of-range", AnomalyClass::Damage, imageOf([](Disk& d) { d.trackOffsetFields[5] = 100; }),
         "track 5 at offset 100: inside the header"},
        {"track-offset-out-of-range", AnomalyClass::Damage,
         imageOf([&sound](Disk& d) { d.trackOffsetFields[5] = static_cast<std::uint32_t>(sound.size() + 1); }),
         "track 5 at offset " + std::to_string(sound.size() + 1) + ": beyond the size field"},
        {"track-order", AnomalyClass::Note, imageOf([](Disk& d) { std::swap(d.tracks[0], d.tracks[1]); }),
         "track 1 (offset 688) is stored before track 0 (offset 5040)"},
        {"track-cut-short", AnomalyClass::Damage, Bytes(sound.begin(), sound.end() - 300),
         "track 3: the walk ends (end of the file) after 15 of the 16 records its headers declare"},
        {"count-mismatch", AnomalyClass::Note, imageOf([](Disk& d) { d.record(2, 3)->sectorCount = 3; }),
         "track 2: sector counts 3 on 1, 16 on 2 records"},
        {"size-code-mismatch", AnomalyClass::Note, imageOf([](Disk& d) { d.record(1, 4)->data.resize(100); }),
         "track 1 (C 0, H 1, R 4, N 1): data size 100, not 256"},
        {"id-slot-mismatch", AnomalyClass::Note, imageOf([](Disk& d) { d.record(2, 5)->c = 7; }),
         "track 2 (C 7, H 0, R 5, N 1) in the slot of C 1, H 0"},
        {"duplicate-id", AnomalyClass::Note, imageOf([](Disk& d) { d.record(3, 9)->r = 8; }),
         "track 3 (C 1, H 1, R 8, N 1) twice; the copies' data differ, the first is read"},
        {"sector-status", AnomalyClass::Damage, imageOf([](Disk& d) {
             // Records are grouped by status value: the two with 0xB0 share one text that names
             // the first of them, and 0x99 must not be added to their number.
             d.record(0, 7)->status = 0xB0;
             d.record(1, 2)->status = 0xB0;
             d.record(1, 3)->status = 0x99;
         }),
         "2 records with status 0xB0 data CRC error, the first track 0 (C 0, H 0, R 7, N 1)"},
        {"deleted-data", AnomalyClass::Note, imageOf([](Disk& d) { d.record(0, 2)->deleted = 0x10; }),
         "track 0 (C 0, H 0, R 2, N 1): deleted-data byte 0x10"},
        {"mixed-density", AnomalyClass::Note, imageOf([](Disk& d) { d.record(0, 2)->density = 0x40; }),
         "density bytes 0x00 on 63, 0x40 on 1 records"},
        {"write-protected", AnomalyClass::Note, imageOf([](Disk& d) { d.writeProtect = 0x10; }),
         "write-protect byte 0x10"},
        {"unknown-media", AnomalyClass::Note, imageOf([](Disk& d) { d.mediaType = 0x55; }), "media type 0x55"},
        {"long-name", AnomalyClass::Note, imageOf([](Disk& d) { d.name = "SEVENTEEN BYTES!!"; }),
         "no zero byte in the 17 bytes of the name field: the name runs into the reserved bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ": " << c.particulars);
        const std::vector<Anomaly> found = analyse(c.image);
        // The kind is compared as a std::string, so the characters count and not the addresses of
        // two literals.
        const auto match = std::find_if(found.begin(), found.end(), [&c](const Anomaly& a) {
            return a.kind == std::string(c.kind) && a.particulars == c.particulars;
        });
        // The lambda runs only when the assertion fails, and then lists what was found instead.
        ASSERT_NE(found.end(), match) << [&found] {
            std::string all;
            for (const Anomaly& a : found) all += std::string(a.kind) + ": " + a.particulars + "\n";
            return all;
        }();
        EXPECT_EQ(c.anomalyClass, match->anomalyClass);
    }
}

TEST(DiskAnalysis, SoundImagesHaveNone) {
    // The demo image adds several disks back to back, so that the step from one disk to the next
    // is covered too.
    for (const Bytes& image : {testimage::demoImage(), testimage::buildImage({smallDisk()})}) {
        for (const Anomaly& a : analyse(image)) ADD_FAILURE() << a.kind << ": " << a.particulars;
    }
}

TEST(DiskAnalysis, RealImagesShowWhatTheirSourcesSay) {
    // The folder is set by the build. Where it does not exist the test is skipped, not failed.
    const std::filesystem::path dir = D88CUT_REAL_IMAGES_DIR;
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no real images at " << dir;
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
        std::vector<std::string> kinds;
        for (const Anomaly& a : analyse(testimage::readFile(dir / c.file))) kinds.push_back(a.kind);
        // The whole list is compared, so an extra kind, a repeated one or another order fails,
        // unlike in the test of built images.
        EXPECT_EQ(c.kinds, kinds);
    }
}
