#ifndef TESTS_SUPPORT_FAILING_SOURCE_H
#define TESTS_SUPPORT_FAILING_SOURCE_H

// A source of bytes in memory whose reads of a range fail with EIO, as a
// failing drive's would, and which may give fewer bytes a read than asked.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "d88/byte_source.h"
#include "tests/support/image_builder.h"

namespace testimage {

struct FailingSource {
    FailingSource(const Bytes* image, std::size_t from, std::size_t to = SIZE_MAX)
        : bytes(image), failFrom(from), failTo(to) {}

    const Bytes* bytes;
    std::size_t failFrom;                                      // reads from here on fail...
    std::size_t failTo = SIZE_MAX;                             // ...up to here
    std::size_t mostAtOnce = SIZE_MAX;                         // the most bytes one read gives
    long reads = 0;                                            // calls of the read
    std::vector<std::pair<std::uint64_t, std::size_t>> asked;  // each read's position and count
};

// The reader's source; `source` must outlive it.
std::unique_ptr<ByteSource> failingSource(FailingSource& source);

}  // namespace testimage

#endif
