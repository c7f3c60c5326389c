#include "tool/d88cut/output_file.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/output_platform.h"

namespace {

// A run makes one temporary name at a time; a name left by an earlier process
// that had the same number is stepped over.
constexpr int kTemporaryAttempts = 100;
// The most bytes of an output's name that its temporary name keeps.
constexpr std::size_t kTemporaryNameBytes = 200;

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
    // Beside the output, in its folder: ".NAME.d88cut-PID-N", the name cut
    // short where it is long, so that the temporary name stays one the
    // file system takes.
    const std::string path(name);
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = path.substr(folder.size());
    if (base.size() > kTemporaryNameBytes) {
        std::size_t cut = kTemporaryNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        base.resize(cut);
    }
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && descriptor < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".d88cut-%lu-%d", processNumber(), attempt);
        temporary = folder + "." + base + suffix;
        descriptor = createTemporary(temporary.c_str());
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
        removeTemporary(temporary.c_str());
        return OutputResult::Failed;
    }
    // Looked at last, right before the name changes hands: an image put at
    // the name while the file was written is still caught.
    if (image.isImage(name)) {
        removeTemporary(temporary.c_str());
        return OutputResult::IsImage;
    }
    if (!renameTemporary(temporary.c_str(), name)) {
        error = errno;
        removeTemporary(temporary.c_str());
        return OutputResult::Failed;
    }
    return OutputResult::Written;
}
