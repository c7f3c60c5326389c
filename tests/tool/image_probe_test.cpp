// Which entries of a folder or an archive are taken as images: by the name's
// suffix, or by a first disk header that passes the probe, at each bound.
#include "tool/d88info/walk/image_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"

namespace {

// A header of one track at `first`, a size field of `size`, and the given
// write-protect and media bytes.
std::vector<std::uint8_t> header(std::uint32_t size, std::uint32_t first, std::uint8_t protect = 0,
                                 std::uint8_t media = 0) {
    testimage::Bytes h(688, 0);
    testimage::putLe32(h, 0x1C, size);
    testimage::putLe32(h, 0x20, first);
    h[0x1A] = protect;
    h[0x1B] = media;
    return h;
}

// The same with entry `track` of the table set to `offset`.
std::vector<std::uint8_t> withEntry(std::vector<std::uint8_t> h, int track, std::uint32_t offset) {
    testimage::putLe32(h, 0x20 + 4 * static_cast<std::size_t>(track), offset);
    return h;
}

}  // namespace

TEST(ImageProbe, NamesAreImagesByTheirSuffixInAnyCase) {
    for (const char* name :
         {"a.d88", "A.D88", "x.D77", ".d88", "a.d68", "a.88d", "a.98d", "a.d98", "a.D8U", "dir/b.d88"}) {
        EXPECT_TRUE(hasImageName(name)) << name;
    }
    for (const char* name : {"a.d88.gz", "d88", "a.d8", "", "a.d88 ", "a_d88"})
        EXPECT_FALSE(hasImageName(name)) << name;
}

TEST(ImageProbe, AHeaderPassesAtEachBoundAndFailsJustPastIt) {
    const std::uint32_t big = 1u << 20;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t count;
        bool passes;
    } cases[] = {
        {"a plain header", header(big, 688), 688, true},
        {"one byte short", header(big, 688), 687, false},
        {"a size field below a header", header(687, 688), 688, false},
        {"a size field of a header, a track at it", header(688, 688), 688, true},
        {"a size field just below 2 GiB", header(0x7FFFFFFFu, 688), 688, true},
        {"a size field of 2 GiB", header(0x80000000u, 688), 688, false},
        {"write-protected", header(big, 688, 0x10), 688, true},
        {"another write-protect byte", header(big, 688, 0x01), 688, false},
        {"media 0x40", header(big, 688, 0, 0x40), 688, true},
        {"media 0x30", header(big, 688, 0, 0x30), 688, true},
        {"media 0x50", header(big, 688, 0, 0x50), 688, false},
        {"a track past the size field", header(4096, 4097), 688, false},
        {"a track at the size field", header(4096, 4096), 688, true},
        {"no track", header(big, 0), 688, false},
        {"the first track at the short table's end", header(big, 672), 688, true},
        {"below it", header(big, 671), 688, false},
        // The entries past a short table are its first track's data, read as
        // the check reads them.
        {"data past a short table", withEntry(header(big, 672), 161, 16), 688, true},
        {"a whole table with a track inside the header", withEntry(header(big, 688), 161, 16), 688, false},
        {"the last place within 4 KiB", header(big, 672 + 4095), 688, true},
        {"4 KiB past it", header(big, 672 + 4096), 688, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.passes, looksLikeDiskHeader(c.bytes.data(), c.count)) << c.what;
    }
}
