/*
 * Reads a span in one call, then steps over its sectors to find where the next one starts.
 */
#include "tool/common/span_read.h"

#include <algorithm>

SpanRead readSpan(D88Image& reader, int track, int c, int h, int r, int n, int skip, int length, std::uint8_t* buffer,
                  std::vector<SpanPiece>* pieces) {
    SpanRead span;
    span.wanted = skip + length;
    span.delivered = reader.readSectors(track, c, h, r, n, buffer, span.wanted);
    // Only bytes that this read delivered belong to the file, never what an
    // earlier read left behind them in the buffer.
    span.kept = std::clamp(span.delivered - skip, 0, length);
    // n = 3 gives 1024 bytes; from n = 24 on, the shift would leave the range of int.
    const int pieceBytes = n >= 0 && n <= 23 ? 128 << n : 0;
    // With 256-byte sectors, a whole span of 300 bytes counts 2 sectors; one cut short at 256
    // counts 1.
    const int whole = pieceBytes == 0 ? 0
                      : span.whole()  ? (span.delivered + pieceBytes - 1) / pieceBytes
                                      : span.delivered / pieceBytes;
    for (int piece = 0; piece < whole; ++piece) {
        if (pieces != nullptr) {
            SpanPiece found{track, c, h, r, {}};
            if (reader.findSector(track, c, h, r, n, found.record)) pieces->push_back(found);
        }
        reader.stepSector(track, c, h, r);
    }
    span.nextTrack = track;
    span.nextC = c;
    span.nextH = h;
    span.nextR = r;
    return span;
}
