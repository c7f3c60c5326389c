#ifndef D88_D88_LAYOUT_H
#define D88_D88_LAYOUT_H

// Layout of a D88 image file.
//
// The file holds disks back to back. Each disk starts with a disk header:
//   0x00  17  disk name field: the name, ended by a zero byte (16 bytes are
//             taken as the name; with no zero in all 17 the name runs on)
//   0x11   9  reserved
//   0x1A   1  write protect (0 when not protected)
//   0x1B   1  media type (0x00 2D, 0x10 2DD, 0x20 2HD, ...)
//   0x1C   4  disk size: bytes from this header to the next disk's header
//   0x20 164x4 track table: offset of each track's first record from this
//             header; 0 marks an absent track
// A track is a run of sector records, each a sector header followed by its data:
//   0   1  C, cylinder          4  2  sector count of the track
//   1   1  H, head              6  1  density (0x00 double, 0x40 single)
//                               7  1  deleted data mark (0 when none)
//                               8  1  status the dumping tool recorded (0: read
//                                     fine; 0xA0 ID CRC, 0xB0 data CRC, ...)
//                               9  5  reserved
//   2   1  R, record number    14  2  data size: bytes of data after the header
//   3   1  N, size code (128 << N bytes)
// All multi-byte fields are little-endian.

#include <cstdint>

#include "d88/le.h"

struct DiskHeader {
    static constexpr int kSize = 0x2B0;  // 688 bytes
    static constexpr int kNameOffset = 0x00;
    static constexpr int kNameSize = 16;
    static constexpr int kNameFieldSize = 17;
    static constexpr int kWriteProtectOffset = 0x1A;
    static constexpr int kMediaTypeOffset = 0x1B;
    static constexpr int kDiskSizeOffset = 0x1C;
    static constexpr int kTrackTableOffset = 0x20;
    static constexpr int kTrackCount = 164;

    static std::uint32_t diskSize(const std::uint8_t* header) { return readLe32(header + kDiskSizeOffset); }
    static std::uint32_t trackOffset(const std::uint8_t* header, int track) {
        return readLe32(header + kTrackTableOffset + 4 * track);
    }
};

struct SectorHeader {
    static constexpr int kSize = 16;
    static constexpr int kSectorCountOffset = 4;
    static constexpr int kDensityOffset = 6;
    static constexpr int kDeletedOffset = 7;
    static constexpr int kStatusOffset = 8;
    static constexpr int kDataSizeOffset = 14;

    std::uint8_t c;
    std::uint8_t h;
    std::uint8_t r;
    std::uint8_t n;
    std::uint16_t sectorCount;
    std::uint16_t dataSize;
    std::uint8_t density;
    std::uint8_t deleted;
    std::uint8_t status;

    static SectorHeader decode(const std::uint8_t* p) {
        return SectorHeader{p[0],
                            p[1],
                            p[2],
                            p[3],
                            readLe16(p + kSectorCountOffset),
                            readLe16(p + kDataSizeOffset),
                            p[kDensityOffset],
                            p[kDeletedOffset],
                            p[kStatusOffset]};
    }
};

// The track table's entry i belongs to cylinder i / 2, head i % 2: the slot a
// track's records are meant for, and the index a span read steps through.
constexpr int cylinderOfTrack(int track) { return track >> 1; }
constexpr int headOfTrack(int track) { return track & 1; }

// The bytes of a sector of size code N.
constexpr int sectorBytes(int sizeCode) { return 128 << sizeCode; }

constexpr int kDiskHeaderSize = DiskHeader::kSize;
constexpr int kSectorHeaderSize = SectorHeader::kSize;
constexpr int kTrackCount = DiskHeader::kTrackCount;

#endif
