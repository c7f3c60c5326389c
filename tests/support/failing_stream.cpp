/*
 * Gives a stdio stream over a byte vector, with a read callback that fails inside a chosen range
 * and a seek callback that moves the position both share. The caller's FailingSource is the
 * cookie; there is no close callback, so closing the stream leaves it as it is.
 */
#include "failing_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace testimage {

namespace {

// `reads` counts calls made by stdio, which fills its buffer in blocks, so it need not match the
// number of fread calls.
ssize_t readFailing(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<FailingSource*>(cookie);
    ++source->reads;
    if (source->position >= source->failFrom && source->position < source->failTo) {
        errno = EIO;
        return -1;
    }
    // A read stops where the failing range begins.
    const std::size_t stop = source->position < source->failFrom ? source->failFrom : source->bytes->size();
    const std::size_t end = std::min({source->position + size, stop, source->bytes->size()});
    // A seek may leave the position past the end; the count is then 0, which stdio takes as the
    // end of the file.
    const std::size_t count = end > source->position ? end - source->position : 0;
    std::memcpy(buffer, source->bytes->data() + source->position, count);
    source->position += count;
    return static_cast<ssize_t>(count);
}

int seekFailing(void* cookie, off64_t* offset, int whence) {
    auto* source = static_cast<FailingSource*>(cookie);
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(source->position)
                                              : static_cast<off64_t>(source->bytes->size());
    if (base + *offset < 0) return -1;
    source->position = static_cast<std::size_t>(base + *offset);
    *offset = base + *offset;
    return 0;
}

}  // namespace

std::FILE* failingStream(FailingSource& source) {
    return fopencookie(&source, "rb", cookie_io_functions_t{readFailing, nullptr, seekFailing, nullptr});
}

}  // namespace testimage
