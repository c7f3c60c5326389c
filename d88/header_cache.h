#ifndef D88_HEADER_CACHE_H
#define D88_HEADER_CACHE_H

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "d88/d88_layout.h"
#include "d88/d88_limits.h"

// Record headers that a walk had to fetch from outside the file window, by
// their file position. Walks of different tracks can run over the same records
// (a crafted chain that every track of every disk leads into); each such
// header is then read from the file once, not once a walk. A header in the
// window costs nothing to read again and is not kept.
//
// Direct-mapped and of fixed size (kEntries headers, 512 KiB, taken at the
// first header kept): a header pushed out is read from the file again.
class HeaderCache {
public:
    static constexpr std::size_t kEntries = kKeptHeaders;

    bool find(std::uint64_t position, std::uint8_t* raw) const;
    void keep(std::uint64_t position, const std::uint8_t* raw);
    // Empties the cache without touching its table: a reader that opens image
    // after image takes the table once.
    void clear();

private:
    // An entry is in use when it carries the current generation; all zero
    // bytes is an empty one, so the table comes from calloc, whose large
    // blocks the system hands out as pages it zeroes only when touched.
    struct Entry {
        std::uint64_t position;
        std::uint32_t generation;
        std::uint8_t raw[kSectorHeaderSize];
    };
    struct Free {
        void operator()(Entry* entries) const { std::free(entries); }
    };
    static std::size_t slotOf(std::uint64_t position);

    std::unique_ptr<Entry[], Free> entries_;
    std::uint32_t generation_ = 1;
};

#endif
