#ifndef D88_TRACK_WALK_MEMO_H
#define D88_TRACK_WALK_MEMO_H

#include <cstdint>

// What earlier walks of one track found. A span reads sector after sector of
// the same track, and each sector search would otherwise walk the track again
// from its first record; with the memo, each record of a track is passed at
// most once for a given C, H, N, however many of its sectors are asked for.
//
// A walk is fixed by the file position where the track starts: the records,
// their counts and the end all come from the bytes that follow it. So a memo is
// keyed by that position and by the C, H, N asked for, and it holds, for each R,
// the first record whose ID is (C, H, R, N), together with where the walk
// stopped and whether it has come to the track's end.
struct TrackWalkMemo {
    static constexpr int kRecordNumbers = 256;

    bool inUse = false;
    std::uint64_t trackStart = 0;
    int c = 0, h = 0, n = 0;

    // Header position of the next record the walk would read, and its index.
    std::uint64_t nextHeader = 0;
    std::int32_t nextIndex = 0;
    bool ended = false;

    // For each R: position + 1 of the first matching record's header (0: none
    // passed yet), and that record's data size.
    std::uint64_t firstHeader[kRecordNumbers] = {};
    std::uint16_t dataSize[kRecordNumbers] = {};

    bool holds(std::uint64_t start, int cylinder, int head, int sizeCode) const {
        return inUse && trackStart == start && c == cylinder && h == head && n == sizeCode;
    }
    void start(std::uint64_t start, int cylinder, int head, int sizeCode);
};

#endif
