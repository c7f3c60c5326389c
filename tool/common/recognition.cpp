#include "tool/common/recognition.h"

#include <cstring>

#include "d88/d88_image.h"
#include "tool/common/catalogue.h"

int bootChecksum(const std::uint8_t* bytes) {
    unsigned sum = 0;
    for (int i = 0; i < kBootSectorBytes; ++i) sum += bytes[i];
    return static_cast<int>(sum % 65536u);
}

int bootSectorSum(D88Image& reader, std::uint8_t* buffer) {
    const int delivered = reader.readSector(0, cylinderOfTrack(0), headOfTrack(0), kBootSectorRecord,
                                            kCatalogueSizeCode, buffer, kBootSectorBytes);
    std::memset(buffer + delivered, 0, static_cast<std::size_t>(kBootSectorBytes - delivered));
    return bootChecksum(buffer);
}

int recogniseDisk(int sum, int forcedDisk) {
    for (int disk = 0; disk < kKnownDiskCount; ++disk) {
        const bool bySum = forcedDisk == kNoForcedDisk && sum == kKnownDisks[disk].bootSum;
        if (bySum || forcedDisk == disk) return disk;
    }
    return kNotHandled;
}

int forcedDiskFromArgument(const char* argument) {
    // Setting bit 0x20 folds A, B, C onto a, b, c; a byte of 0x80 or above is
    // negative as a signed char and so never names a disk.
    const int folded = static_cast<signed char>(argument[0]) | 0x20;
    const int disk = folded - 'a';
    return disk >= 0 && disk < kKnownDiskCount ? disk : kNoForcedDisk;
}
