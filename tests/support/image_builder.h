#ifndef TESTS_SUPPORT_IMAGE_BUILDER_H
#define TESTS_SUPPORT_IMAGE_BUILDER_H

// Builds D88 images in memory for tests, the demo image and fuzz seeds. The
// defaults give a valid disk; each field that can be overridden breaks one thing
// on purpose (a record's data size field, a track's count field, a track
// offset, the disk size field), and records and tracks are stored in the order
// they are given.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testimage {

using Bytes = std::vector<std::uint8_t>;

struct Record {
    std::uint8_t c = 0, h = 0, r = 1, n = 1;
    std::uint16_t sectorCount = 16;
    std::uint8_t density = 0x00, deleted = 0x00, status = 0x00;  // what the dumping tool recorded
    Bytes data;
    std::optional<std::uint16_t> dataSizeField;  // default: data.size()
};

struct Track {
    int index = 0;  // entry of the track table that points at this track
    std::vector<Record> records;
};

struct Disk {
    std::string name;  // up to 17 bytes are stored: 17 leave the name field with no zero
    std::uint8_t mediaType = 0x00;
    std::uint8_t writeProtect = 0x00;
    std::vector<Track> tracks;                       // in stored order
    std::optional<std::uint32_t> sizeField;          // default: the disk's real size
    std::map<int, std::uint32_t> trackOffsetFields;  // overrides of track table entries

    Track* track(int index);
    Record* record(int trackIndex, int r);
    void removeTrack(int index);
};

// Where the pieces of a built image start, for sweeps over boundaries.
struct Layout {
    std::vector<std::size_t> diskOffsets;
    std::vector<std::size_t> recordOffsets;  // every record header of every disk
    std::vector<std::size_t> dataOffsets;    // the data behind each of those headers
};

Bytes buildDisk(const Disk& disk, std::size_t diskOffset = 0, Layout* layout = nullptr);
Bytes buildImage(const std::vector<Disk>& disks, Layout* layout = nullptr);

// Sector data whose every 4-byte group reads: disk letter, track, record, group
// number, so a cut file can be checked by eye and every group names its place.
Bytes sectorPattern(char letter, int track, int r, int size = 256);

// A disk with no name of tracks 0 to `tracks` - 1 (cylinder t / 2, head
// t % 2), each of records 1 to `records` of `recordBytes` in order, filled with
// sectorPattern; N is the size code of `recordBytes`, or 1 where none fits.
Disk patternDisk(char letter, int tracks, int records, int recordBytes);

// A formatted 2D disk: tracks 0 to 2 * cylinders - 1, records 1 to 16 of 256
// bytes in order, each filled with sectorPattern.
Disk formattedDisk(char letter, int cylinders = 40);

// Changes the last bytes of the boot sector (track 0, R 1) so that its bytes
// add up to `sum`.
void setBootSum(Disk& disk, int sum);

// The low 16 or 32 bits of `value` at `at`, least significant byte first, as
// every field of the format is stored; for crafting headers byte by byte.
void putLe16(Bytes& out, std::size_t at, std::uint32_t value);
void putLe32(Bytes& out, std::size_t at, std::uint32_t value);

}  // namespace testimage

#endif
