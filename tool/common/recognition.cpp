#include "tool/common/recognition.h"

#include <cstring>

#include "d88/d88_image.h"
#include "d88/d88_layout.h"
#include "tool/common/catalogue.h"

bool headerPointsWithin(const std::uint8_t* header, std::uint64_t room, std::uint32_t lowestSize,
                        std::uint32_t lowestOffset) {
    const std::uint32_t sizeField = DiskHeader::diskSize(header);
    if (sizeField >= lowestSize && sizeField <= room) return true;
    for (int track = 0; track < kTrackCount; ++track) {
        const std::uint32_t offset = DiskHeader::trackOffset(header, track);
        if (offset >= lowestOffset && offset < room) return true;
    }
    return false;
}

int trackTableEntries(const std::uint8_t* header, std::uint32_t& firstTrack) {
    firstTrack = UINT32_MAX;
    for (int track = 0; track < kTrackCount; ++track) {
        const std::uint32_t at = DiskHeader::trackOffset(header, track);
        if (at == 0) continue;
        // Only the first track named can end the table, and only where no
        // entry ahead of it names a track before it.
        const std::uint32_t entriesBefore = at >= 0x20 ? (at - DiskHeader::kTrackTableOffset) / 4 : 0;
        if (at >= static_cast<std::uint32_t>(kDiskHeaderSize) || entriesBefore <= static_cast<std::uint32_t>(track)) {
            return kTrackCount;
        }
        for (std::uint32_t other = static_cast<std::uint32_t>(track) + 1; other < entriesBefore; ++other) {
            const std::uint32_t o = DiskHeader::trackOffset(header, static_cast<int>(other));
            if (o != 0 && o < at) return kTrackCount;
        }
        firstTrack = at;
        return static_cast<int>(entriesBefore);
    }
    return kTrackCount;
}

bool notD88Image(const std::uint8_t* firstHeader, std::uint64_t fileSize) {
    if (fileSize < static_cast<std::uint64_t>(DiskHeader::kSize)) return true;
    if (firstHeader == nullptr) return false;
    // Any size field but 0, and any offset past the name field's start.
    return !headerPointsWithin(firstHeader, fileSize, 1, 0x20);
}

int bootChecksum(const std::uint8_t* bytes) {
    unsigned sum = 0;
    for (int i = 0; i < kBootSectorBytes; ++i) sum += bytes[i];
    // At most 256 * 255 = 65280, so the remainder never changes the sum.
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
    // 'B' (0x42) folds to 'b' and gives 1; '1' gives 49 - 97 = -48, which names no disk.
    const int disk = folded - 'a';
    return disk >= 0 && disk < kKnownDiskCount ? disk : kNoForcedDisk;
}
