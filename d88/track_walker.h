#ifndef D88_TRACK_WALKER_H
#define D88_TRACK_WALKER_H

#include <cstdint>

#include "d88_layout.h"
#include "header_cache.h"
#include "image_file.h"

// Why a walk over the records of a track ended.
enum class WalkEnd {
    Going,         // it has not ended
    CountReached,  // the record index met the count of the header just read
    CountZero,     // a header with a count of 0, which is no record of the track
    EndOfFile,     // a header cut short by the end of what can be read
    ReadError,     // a read failed; the walk can be taken up again where it stopped
    Bound,         // the most records a count can name were passed
};

// A record that a walk passed: where its header stands and what it says. Its
// data follows the header; how much of it the file holds is the reader's
// business.
// The four ID bytes of a record as one number, C << 24 | H << 16 | R << 8 | N:
// a search matches all four at once.
constexpr std::uint32_t recordId(int c, int h, int r, int n) {
    return static_cast<std::uint32_t>(c) << 24 | static_cast<std::uint32_t>(h) << 16 |
           static_cast<std::uint32_t>(r) << 8 | static_cast<std::uint32_t>(n);
}
inline std::uint32_t recordId(const SectorHeader& h) { return recordId(h.c, h.h, h.r, h.n); }

struct WalkedRecord {
    std::uint64_t headerPosition = 0;
    SectorHeader header{};

    std::uint64_t dataPosition() const { return headerPosition + kSectorHeaderSize; }
    std::uint64_t nextHeader() const { return dataPosition() + header.dataSize; }
};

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
    static constexpr int kMaxRecords = 65535;

    explicit TrackWalker(std::uint64_t start = 0) : position_(start) {}
    // A walk taken up at `position`, whose record index there is `index`.
    TrackWalker(std::uint64_t position, std::int32_t index) : position_(position), index_(index) {}

    // The next record of the walk; false once it has ended (end() says why).
    // Headers the file window does not hold are looked up in, and kept in,
    // `headers` where one is given.
    bool next(ImageFile& file, WalkedRecord& record, HeaderCache* headers = nullptr);

    WalkEnd end() const { return end_; }

private:
    std::uint64_t position_;
    std::int32_t index_ = 0;
    WalkEnd end_ = WalkEnd::Going;
};

#endif
