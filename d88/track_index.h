#ifndef D88_TRACK_INDEX_H
#define D88_TRACK_INDEX_H

#include <cstdint>
#include <vector>

#include "track_walker.h"

// What the walk of one track has passed so far: the first record of each ID
// (C, H, R, N) and the walk itself, to be taken up where it stopped. A span
// reads sector after sector of a track, and a catalogue row after row; without
// the index each of those searches would walk the track again from its first
// record.
//
// A walk is fixed by the file position where the track starts (the records,
// their counts and the end all come from the bytes that follow it), so an index
// is keyed by that position alone and serves a search for any ID: however many
// sectors are asked for, each record of a track is passed at most once.
//
// The table holds one entry per distinct ID a walk passes, at most
// TrackWalker::kMaxRecords, and grows with them: a track of 16 records costs a
// few kilobytes, the longest walk 4 MiB.
class TrackIndex {
public:
    static std::uint32_t idOf(const SectorHeader& h) { return idOf(h.c, h.h, h.r, h.n); }
    static std::uint32_t idOf(int c, int h, int r, int n) {
        return static_cast<std::uint32_t>(c) << 24 | static_cast<std::uint32_t>(h) << 16 |
               static_cast<std::uint32_t>(r) << 8 | static_cast<std::uint32_t>(n);
    }

    // Starts afresh for the track that starts at `trackStart`.
    void start(std::uint64_t trackStart);
    void forget() { inUse_ = false; }
    bool holds(std::uint64_t trackStart) const { return inUse_ && trackStart_ == trackStart; }

    // The first record passed so far whose ID is `id`; false when none was.
    bool find(std::uint32_t id, WalkedRecord& record) const;
    // Records a passed record, unless one with its ID came before it.
    void add(const WalkedRecord& record);

    TrackWalker walker;

private:
    struct Slot {
        WalkedRecord record;
        std::uint32_t id = 0;
        bool used = false;
    };
    std::size_t slotOf(std::uint32_t id) const;
    void grow();

    bool inUse_ = false;
    std::uint64_t trackStart_ = 0;
    std::vector<Slot> slots_;  // open addressing; a power of two, at most half full
    std::size_t used_ = 0;
};

#endif
