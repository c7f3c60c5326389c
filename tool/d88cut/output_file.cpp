#include "output_file.h"

#include <cerrno>

namespace {

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const std::int64_t written = writeSome(descriptor, bytes, count);
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

OutputResult writeOutputFile(const char* name, const std::uint8_t* bytes, std::size_t count, const FileIdentity& image,
                             int& error) {
    // Opened without truncation: nothing is cut off until the file is known
    // not to be the image.
    const int descriptor = openForWriting(name);
    if (descriptor < 0) {
        error = errno;
        return OutputResult::Failed;
    }
    const FileStatus status = statusOfDescriptor(descriptor);
    if (status.identity.sameFileAs(image)) {
        closeDescriptor(descriptor);
        return OutputResult::IsImage;
    }
    // The bytes go over the old ones from the start, and only what is left of
    // a longer old file is cut off: a file written again at the same size (a
    // second run, a disk that the image holds twice) costs no extra call.
    // Devices (a terminal, /dev/full) have nothing to cut off.
    bool done = writeAll(descriptor, bytes, count);
    done = done && (!status.regular || status.size <= count || truncateDescriptor(descriptor, count));
    const int writeError = errno;
    const bool closed = closeDescriptor(descriptor);
    if (!done || !closed) {
        error = done ? errno : writeError;
        return OutputResult::Failed;
    }
    return OutputResult::Written;
}
