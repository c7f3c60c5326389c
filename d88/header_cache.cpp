/*
 * Remembers sector headers by file position in a direct-mapped table, where a newer header simply
 * overwrites whatever shared its slot. A lookup accepts an entry only if both position and
 * generation match, so clear empties the table just by raising the generation.
 */
#include "d88/header_cache.h"

#include <algorithm>

std::size_t HeaderCache::slotOf(std::uint64_t position) {
    // The top 14 bits of the product give 0 to 16383, one for each of the 16384 slots.
    return static_cast<std::size_t>((position * 0x9E3779B97F4A7C15u) >> 50) % kEntries;
}

bool HeaderCache::find(std::uint64_t position, std::uint8_t* raw) const {
    if (!entries_) return false;
    const Entry& entry = entries_[slotOf(position)];
    if (entry.generation != generation_ || entry.position != position) return false;
    std::copy(entry.raw, entry.raw + kSectorHeaderSize, raw);
    return true;
}

void HeaderCache::keep(std::uint64_t position, const std::uint8_t* raw) {
    if (!entries_) {
        entries_.reset(static_cast<Entry*>(std::calloc(kEntries, sizeof(Entry))));
        if (!entries_) return;  // no memory: headers are read again
    }
    Entry& entry = entries_[slotOf(position)];
    entry.position = position;
    entry.generation = generation_;
    std::copy(raw, raw + kSectorHeaderSize, entry.raw);
}

void HeaderCache::clear() {
    if (++generation_ != 0) return;
    // After 2^32 clears every entry is marked anew.
    if (entries_) std::fill(entries_.get(), entries_.get() + kEntries, Entry{});
    generation_ = 1;
}
