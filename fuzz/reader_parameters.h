#ifndef FUZZ_READER_PARAMETERS_H
#define FUZZ_READER_PARAMETERS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The reader target's input: these parameter bytes, then the image.
struct ReaderParameters {
    static constexpr std::size_t kSize = 8;

    int maxBytes;  // for readSector and, times 4, for listSectorIds; may be negative
    int total;     // for readSectors; may be negative
    int sizeCode;  // for readSectors; may be out of range
    int firstSector;
    int lastSector;

    static ReaderParameters decode(const std::uint8_t* p) {
        const auto s16 = [](const std::uint8_t* q) {
            return static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(q[0] | q[1] << 8)));
        };
        return ReaderParameters{s16(p), s16(p + 2) * 4, static_cast<std::int8_t>(p[4]), static_cast<std::int8_t>(p[5]),
                                static_cast<std::int8_t>(p[6])};
    }
};

// maxBytes 256, total 1280, size code 1, range 1 to 16: what the tool uses; and
// a set of odd values.
inline std::vector<std::pair<std::string, std::array<std::uint8_t, ReaderParameters::kSize>>> seedParameterSets() {
    return {
        {"tool", {0x00, 0x01, 0x40, 0x01, 0x01, 0x01, 0x10, 0x00}},
        {"odd", {0x64, 0x00, 0xFF, 0xFF, 0x18, 0x03, 0x05, 0x00}},
    };
}

#endif
