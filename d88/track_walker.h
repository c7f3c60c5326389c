#ifndef D88_TRACK_WALKER_H
#define D88_TRACK_WALKER_H

#include <cstdint>

#include "d88/d88_layout.h"
#include "d88/d88_limits.h"
#include "d88/header_cache.h"
#include "d88/image_file.h"
#include "d88/walked_record.h"

// Reads the record header at `position` (from the file window, from `headers`
// where one is given, or from the file, keeping it there): Going with the
// header, EndOfFile or ReadError where it cannot be read whole, CountZero for
// a header whose count is 0, which is no record of a track.
WalkEnd readRecordHeader(ImageFile& file, std::uint64_t position, SectorHeader& header, HeaderCache* headers);

// Where a walk ends by its record index: after the record whose count the
// index meets, or after kMaxRecords records (TrackWalker::kMaxRecords);
// Going where it goes on.
WalkEnd endAfterRecord(const SectorHeader& header, std::int64_t walkIndex);

// One walk over a track, record by record from its first, as a sector search
// walks it. This is the one place that says where a walk ends: at the header
// whose count the record index meets (that record is still the track's), at a
// count of 0, at a header that cannot be read whole, or after kMaxRecords
// records, the most a count can name. The count is taken afresh from every
// header, so a walk that no count ends runs on over whatever follows the track.
class TrackWalker {
public:
    static constexpr int kMaxRecords = kMaxWalkRecords;

    explicit TrackWalker(std::uint64_t start = 0) : position_(start) {}
    // A walk taken up at `position`, whose record index there is `index`.
    TrackWalker(std::uint64_t position, std::int32_t index) : position_(position), index_(index) {}

    // The next record of the walk; false once it has ended (end() says why).
    // Headers the file window does not hold are looked up in, and kept in,
    // `headers` where one is given.
    bool next(ImageFile& file, WalkedRecord& record, HeaderCache* headers = nullptr);

    WalkEnd end() const { return end_; }
    // Where the header of the next record stands, while the walk goes on.
    std::uint64_t position() const { return position_; }

private:
    std::uint64_t position_;
    std::int32_t index_ = 0;
    WalkEnd end_ = WalkEnd::Going;
};

#endif
