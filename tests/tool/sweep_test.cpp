// Sweeps over damaged copies of the demo image: cut short at many lengths, and
// with single bytes of the headers overwritten. Nothing may crash, the status
// stays 0, only the catalogue's files appear, and d88info's check says of each
// file what d88cut wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"
#include "tests/support/in_process_run.h"
#include "tests/support/info_collect.h"
#include "tests/support/scratch_dir.h"

using testimage::Bytes;

namespace {

bool isPrefix(const Bytes& part, const Bytes& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// The demo image in a file of its own, and an empty directory to run in.
class Sweep : public ::testing::Test {
protected:
    // Every case, or under Wine, where a run costs ten to twenty times as much,
    // every tenth (the build says which).
    static bool sampled(std::size_t index) { return index % D88CUT_SWEEP_STRIDE == 0; }

    testimage::Layout layout;
    const Bytes whole = testimage::demoImage(&layout);
    const testimage::ScratchDir imageDir, cwd;
    const std::filesystem::path image = imageDir.write("demo.d88", whole);
};

// d88info, on the same image, gives each file the state d88cut left it in.
void expectInfoAgrees(const std::filesystem::path& image, const std::map<std::string, Bytes>& files) {
    const Collected info = collectFile(image);
    ASSERT_EQ(0, info.result.readError);
    const std::map<std::string, std::size_t> sizes = sizesD88cutWrites(info);
    std::map<std::string, std::size_t> written;
    for (const auto& [name, bytes] : files) written[name] = bytes.size();
    ASSERT_EQ(sizes, written);
}

}  // namespace

TEST_F(Sweep, ImageCutShortWritesPrefixesOfTheWholeImagesFiles) {
    ASSERT_EQ(0, sweep::runInProcess(image, cwd.path()));
    const auto reference = sweep::takeFiles(cwd.path());
    ASSERT_EQ(27u, reference.size());

    // Every header and record boundary of the first disk, one byte to either
    // side of each, and a few hundred lengths anywhere.
    std::set<std::size_t, std::greater<>> lengths = {0, 1, 687, 688, 689};
    for (std::size_t i = 0; i < layout.recordOffsets.size() && layout.recordOffsets[i] < layout.diskOffsets[1]; ++i) {
        for (const std::size_t at : {layout.recordOffsets[i], layout.dataOffsets[i]}) {
            lengths.insert({at - 1, at, at + 1});
        }
    }
    std::mt19937 random(88);
    for (int i = 0; i < 400; ++i) lengths.insert(random() % whole.size());

    // Longest first, so that one file can be cut shorter and shorter.
    std::size_t index = 0;
    for (const std::size_t length : lengths) {
        if (!sampled(index++)) continue;
        SCOPED_TRACE(length);
        std::filesystem::resize_file(image, length);
        ASSERT_EQ(0, sweep::runInProcess(image, cwd.path()));
        const auto files = sweep::takeFiles(cwd.path());
        for (const auto& [name, bytes] : files) {
            ASSERT_EQ(1u, reference.count(name)) << name;
            ASSERT_TRUE(isPrefix(bytes, reference.at(name))) << name;
        }
        expectInfoAgrees(image, files);
    }
    RecordProperty("lengths", static_cast<int>(lengths.size()));
}

TEST_F(Sweep, OverwrittenHeaderBytesWriteOnlyCatalogueFiles) {
    // The first disk header, and the first record header of every track that
    // recognition or a catalogue reads, on each disk.
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < 688; ++i) positions.push_back(i);
    for (std::size_t disk = 0; disk < 3; ++disk) {
        for (const int track : {0, 20, 21, 22, 23, 24, 25, 39, 40, 41, 42, 43, 44, 70, 71}) {
            const std::size_t first = layout.recordOffsets[disk * 80 * 16 + static_cast<std::size_t>(track) * 16];
            for (std::size_t i = 0; i < 16; ++i) positions.push_back(first + i);
        }
    }

    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    const auto put = [&file](std::size_t at, std::uint8_t value) {
        file.seekp(static_cast<std::streamoff>(at));
        file.put(static_cast<char>(value));
        file.flush();
    };
    int runs = 0;
    for (std::size_t index = 0; index < positions.size(); ++index) {
        if (!sampled(index)) continue;
        const std::size_t at = positions[index];
        for (const int value : {0x00, 0xFF, 0x80}) {
            SCOPED_TRACE(::testing::Message() << "byte " << at << " set to " << value);
            put(at, static_cast<std::uint8_t>(value));
            ASSERT_EQ(0, sweep::runInProcess(image, cwd.path()));
            const auto files = sweep::takeFiles(cwd.path());
            for (const auto& [name, bytes] : files) {
                ASSERT_EQ(1u, sweep::allCatalogueNames().count(name)) << name;
            }
            expectInfoAgrees(image, files);
            ++runs;
        }
        put(at, whole[at]);
    }
    RecordProperty("runs", runs);
}
