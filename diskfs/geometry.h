#ifndef DISKFS_GEOMETRY_H
#define DISKFS_GEOMETRY_H

#include <cstdint>
#include <string>

// How a file system counts a disk's sectors: linear sector i is at
// C = i / (spt * heads), H = (i / spt) % heads, R = i % spt + 1, on D88 track
// 2C + H. One track may differ in its sectors' size and count (the 128-byte
// FM track of an N88-BASIC 2HD disk).
struct Geometry {
    int cylinders = 0;
    int heads = 0;
    int sectorsPerTrack = 0;
    int sizeCode = 1;  // N: 128 << N bytes a sector
    // A track of its own form, or -1 for none.
    int oddTrack = -1;
    int oddSizeCode = 0;
    // Single-sided disks whose tracks the image stores one a slot (track = C)
    // rather than at every other slot (track = 2C).
    bool packedSides = false;

    long sectorCount() const { return static_cast<long>(cylinders) * heads * sectorsPerTrack; }
    int sectorBytes() const { return 128 << sizeCode; }
    int sizeCodeOf(int track) const { return track == oddTrack ? oddSizeCode : sizeCode; }
    int bytesOf(int track) const { return 128 << sizeCodeOf(track); }
    // The D88 track of cylinder c, head h.
    int trackOf(int c, int h) const { return heads == 1 && packedSides ? c : 2 * c + h; }
    // "80 x 2 x 16 x 256".
    std::string text() const;
};

#endif
