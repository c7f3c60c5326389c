#ifndef D88_WALKED_RECORD_H
#define D88_WALKED_RECORD_H

#include <cstdint>

#include "d88/d88_layout.h"

// Why a walk over the records of a track ended.
enum class WalkEnd {
    Going,         // it has not ended
    CountReached,  // the record index met the count of the header just read
    CountZero,     // a header with a count of 0, which is no record of the track
    EndOfFile,     // a header cut short by the end of what can be read
    ReadError,     // a read failed; the walk can be taken up again where it stopped
    Bound,         // the most records a count can name were passed
};

// The four ID bytes of a record as one number, C << 24 | H << 16 | R << 8 | N:
// a search matches all four at once.
constexpr std::uint32_t recordId(int c, int h, int r, int n) {
    return static_cast<std::uint32_t>(c) << 24 | static_cast<std::uint32_t>(h) << 16 |
           static_cast<std::uint32_t>(r) << 8 | static_cast<std::uint32_t>(n);
}
inline std::uint32_t recordId(const SectorHeader& h) { return recordId(h.c, h.h, h.r, h.n); }

// A record that a walk passed: where its header stands and what it says. Its
// data follows the header; how much of it the file holds is the reader's
// business.
struct WalkedRecord {
    std::uint64_t headerPosition = 0;
    SectorHeader header{};

    std::uint64_t dataPosition() const { return headerPosition + kSectorHeaderSize; }
    std::uint64_t nextHeader() const { return dataPosition() + header.dataSize; }
};

// Hears the records of one walk, in stored order.
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // `firstCopy`: the walk's first record with the same ID, where this one
    // is a later copy; nullptr otherwise. False stops the walk.
    virtual bool visit(const WalkedRecord& record, const WalkedRecord* firstCopy) = 0;
};

// Hands each record of a walk to a function (a lambda) of the same form.
template <typename Visit>
class VisitorOf : public WalkVisitor {
public:
    explicit VisitorOf(Visit visit) : visit_(visit) {}
    bool visit(const WalkedRecord& record, const WalkedRecord* firstCopy) override { return visit_(record, firstCopy); }

private:
    Visit visit_;
};

#endif
