/*
 * Builds tracks for the reader tests; with index 5, for example, the records get C 2 and H 1, and
 * each states the same sector count.
 */
#include "tests/d88/reader_fixture.h"

testimage::Track trackOf(int index, std::initializer_list<int> records, std::uint16_t count) {
    testimage::Track track;
    track.index = index;
    for (int r : records) {
        testimage::Record rec;
        rec.c = static_cast<std::uint8_t>(index / 2);
        rec.h = static_cast<std::uint8_t>(index % 2);
        rec.r = static_cast<std::uint8_t>(r);
        rec.sectorCount = count;
        rec.data = testimage::sectorPattern('T', index, r);
        track.records.push_back(rec);
    }
    return track;
}
