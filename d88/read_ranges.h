#ifndef D88_READ_RANGES_H
#define D88_READ_RANGES_H

#include <cstddef>
#include <cstdint>
#include <map>

#include "d88/d88_limits.h"

// The stretches of a file that reads have already fetched, merged where they
// touch, so that a read ahead can stop short of them: a byte is fetched again
// only where it is needed again, never because a window of read-ahead ran
// over it. At most kMaxRanges stretches are kept; past that (or with no
// memory for one more) new stretches go unrecorded and read-ahead may cover
// them once more, which costs a read, never a wrong byte.
class ReadRanges {
public:
    static constexpr std::size_t kMaxRanges = kMaxReadRanges;

    void add(std::uint64_t start, std::uint64_t end);
    // The start of the first stretch that begins after `position`;
    // UINT64_MAX for none.
    std::uint64_t nextAfter(std::uint64_t position) const;
    void clear() { ranges_.clear(); }

private:
    std::map<std::uint64_t, std::uint64_t> ranges_;  // start -> end
};

#endif
