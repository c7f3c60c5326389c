#ifndef TOOL_COMMON_SPAN_READ_H
#define TOOL_COMMON_SPAN_READ_H

#include <cstdint>
#include <vector>

#include "d88/d88_image.h"

// A sector of a span: where it is, and the record the search found for it.
struct SpanPiece {
    int track = 0, c = 0, h = 0, r = 0;
    WalkedRecord record;
};

// What the read of a span gives: the one reckoning of how much of a file
// arrives, which d88cut writes and d88info reports.
struct SpanRead {
    int wanted = 0;     // skip + length
    int delivered = 0;  // bytes of the pieces that arrived whole, from the span's start
    int kept = 0;       // of those, the file's: from byte `skip` on, at most `length`
    // The sector after the last one read whole: for a span cut short, its first
    // missing or short sector.
    int nextTrack = 0, nextC = 0, nextH = 0, nextR = 0;
    bool whole() const { return delivered == wanted; }
};

// Reads skip + length bytes of the span that starts at (c, h, r, n) of `track`
// into `buffer`, as d88cut cuts a file: through readSectors, over the reader's
// sector range. With `pieces`, also the record of each sector read whole (the
// last one, of which a whole span may need only a part, counts as read whole).
SpanRead readSpan(D88Image& reader, int track, int c, int h, int r, int n, int skip, int length, std::uint8_t* buffer,
                  std::vector<SpanPiece>* pieces = nullptr);

#endif
