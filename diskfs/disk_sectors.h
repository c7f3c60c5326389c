#ifndef DISKFS_DISK_SECTORS_H
#define DISKFS_DISK_SECTORS_H

#include <cstdint>
#include <vector>

#include "diskfs/geometry.h"

class D88Image;

// What the dump holds of one sector a file system asks for.
enum class SectorState : std::uint8_t {
    Whole,     // read without error
    Deleted,   // read without error, under a deleted data mark
    CrcError,  // the dump met an error reading it (its status byte)
    Short,     // its record holds fewer bytes than the sector
    Missing,   // no record has its ID
};
// "whole", "deleted mark", "CRC error", "short", "missing".
const char* sectorStateName(SectorState state);
// Whether the bytes the dump holds are those the disk held.
inline bool sectorIsSound(SectorState state) { return state == SectorState::Whole || state == SectorState::Deleted; }

// Where a sector stands on the disk and what the dump holds of it.
struct SectorRef {
    std::uint8_t track = 0;
    std::uint8_t c = 0;
    std::uint8_t h = 0;  // the head of the ID the search asked for
    std::uint8_t r = 0;
    std::uint8_t n = 0;
    std::uint8_t foundH = 0;  // the head of the record found
    SectorState state = SectorState::Missing;
    bool headIgnored = false;  // found only by a search that ignores H
};

// The sectors of the reader's current disk, asked for by linear number in a
// geometry, as a file system counts them. Each read goes through the reader's
// search by C, H, R, N, so that the state of every sector is known; where no
// record has the ID, a search that ignores H (real dumps often record the
// wrong head) finds one with the same C, R and N, and says so.
class DiskSectors {
public:
    explicit DiskSectors(D88Image& reader) : reader_(reader) {}

    // Where linear sector `linear` of `g` lies, and its state; nothing is read.
    SectorRef locate(const Geometry& g, long linear);
    // The same, with its bytes copied to `dest` (g.bytesOf(track) of them;
    // what the record lacks reads as `fill`).
    SectorRef read(const Geometry& g, long linear, std::uint8_t* dest, std::uint8_t fill = 0);
    // The bytes of a sector located before.
    void readInto(const Geometry& g, const SectorRef& at, std::uint8_t* dest, std::uint8_t fill = 0);

    // How many searches found a sector only by ignoring H.
    long headIgnoredCount() const { return headIgnored_; }
    // How many sectors were asked for: the work a listing did.
    long sectorsAsked() const { return asked_; }
    D88Image& reader() { return reader_; }

private:
    // The ID list of `track`, listed once for the searches that ignore H.
    const std::vector<std::uint8_t>& idsOf(int track);

    D88Image& reader_;
    int listedTrack_ = -1;
    std::vector<std::uint8_t> ids_;
    long headIgnored_ = 0;
    long asked_ = 0;
};

#endif
