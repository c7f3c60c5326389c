#include "tool/d88cut/output_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/output_platform.h"

namespace {

// A run makes one temporary name at a time; a name left by an earlier process
// that had the same number is stepped over.
constexpr int kTemporaryAttempts = 100;

bool writeAll(const OutputCalls& calls, int descriptor, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const std::int64_t written = calls.writeSome(descriptor, bytes, count);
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

OutputResult writeOutputFile(const char* name, const std::uint8_t* bytes, std::size_t count, const ImageGuard& image,
                             const OutputCalls& calls, int& error) {
    char temporary[64];
    int descriptor = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && descriptor < 0; ++attempt) {
        std::snprintf(temporary, sizeof temporary, ".%s.d88cut-%lu-%d", name, processNumber(), attempt);
        descriptor = createTemporary(temporary);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        error = errno;
        return OutputResult::Failed;
    }
    const bool written = writeAll(calls, descriptor, bytes, count);
    const int writeError = errno;
    const bool closed = calls.close(descriptor);
    if (!written || !closed) {
        error = written ? errno : writeError;
        removeTemporary(temporary);
        return OutputResult::Failed;
    }
    // Looked at last, right before the name changes hands: an image put at
    // the name while the file was written is still caught.
    if (image.isImage(name)) {
        removeTemporary(temporary);
        return OutputResult::IsImage;
    }
    if (!renameTemporary(temporary, name)) {
        error = errno;
        removeTemporary(temporary);
        return OutputResult::Failed;
    }
    return OutputResult::Written;
}
