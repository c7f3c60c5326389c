#ifndef D88_LE_H
#define D88_LE_H

#include <cstdint>

// Every multi-byte field of a D88 image is little-endian. Each byte is widened
// before it is shifted, so the result never depends on the host's byte order or
// on promotion to a signed int.
inline std::uint16_t readLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8);
}

inline std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

#endif
