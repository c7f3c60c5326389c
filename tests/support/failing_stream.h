#ifndef TESTS_SUPPORT_FAILING_STREAM_H
#define TESTS_SUPPORT_FAILING_STREAM_H

// A stream over bytes in memory whose reads of a range fail with EIO, as a
// failing drive's would: glibc's fopencookie, so for POSIX tests only.

#include <cstdint>
#include <cstdio>

#include "image_builder.h"

namespace testimage {

struct FailingSource {
    const Bytes* bytes;
    std::size_t failFrom;           // reads from here on fail...
    std::size_t failTo = SIZE_MAX;  // ...up to here
    std::size_t position = 0;
    long reads = 0;  // calls of the read function
};

// The stream; `source` must outlive it.
std::FILE* failingStream(FailingSource& source);

}  // namespace testimage

#endif
