#ifndef D88_D88_MEANINGS_H
#define D88_D88_MEANINGS_H

// What the values of a D88 image's bytes mean, as the tools that write
// images use them.

#include <cstdint>

// "2D", "2DD", "2HD", "1D", "1DD", or kUnknownMedia for any other media type.
inline constexpr char kUnknownMedia[] = "unknown";
const char* mediaName(int media);

// What a status byte that the dumping tool recorded means: "data CRC error"
// for 0xB0 and the other known values, else nullptr.
const char* statusMeaning(std::uint8_t status);
// 0x10: deleted data, read without error.
constexpr std::uint8_t kDeletedDataStatus = 0x10;
// Whether a status means the dump met an error reading the sector.
inline bool statusIsError(std::uint8_t status) { return status != 0 && status != kDeletedDataStatus; }

#endif
