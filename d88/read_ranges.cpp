#include "d88/read_ranges.h"

#include <algorithm>
#include <new>

void ReadRanges::add(std::uint64_t start, std::uint64_t end) {
    if (start >= end) return;
    // Take in every stretch that overlaps or touches [start, end).
    auto at = ranges_.upper_bound(start);
    if (at != ranges_.begin() && std::prev(at)->second >= start) --at;
    while (at != ranges_.end() && at->first <= end) {
        start = std::min(start, at->first);
        end = std::max(end, at->second);
        at = ranges_.erase(at);
    }
    if (ranges_.size() >= kMaxRanges) return;
    try {
        ranges_.emplace_hint(at, start, end);
    } catch (const std::bad_alloc&) {
        // Unrecorded: read-ahead may fetch it again.
    }
}

std::uint64_t ReadRanges::nextAfter(std::uint64_t position) const {
    const auto next = ranges_.upper_bound(position);
    return next == ranges_.end() ? UINT64_MAX : next->first;
}
