#include "cut_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image_alias_guard.h"
#include "messages.h"
#include "program_state.h"

namespace {

ImageAliasGuard imageGuard;

// One line on standard error about an output. Standard output is flushed
// first, so that the lines of both streams keep their order when they go to
// the same place.
void reportError(const char* name, const char* reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: %s\n", kProgramName, name, reason);
}

bool writeOutput(const char* name, const std::uint8_t* bytes, int count) {
    std::FILE* out = std::fopen(name, "wb");
    if (out == nullptr) {
        reportError(name, std::strerror(errno));
        return false;
    }
    const auto size = static_cast<std::size_t>(count);
    const bool written = std::fwrite(bytes, 1, size, out) == size;
    const int writeErrno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        reportError(name, std::strerror(written ? errno : writeErrno));
        return false;
    }
    return true;
}

}  // namespace

void protectImageFromOutputs(const char* imagePath) { imageGuard.protect(imagePath); }

CutResult cutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length) {
    const int wanted = skip + length;
    const int delivered = image.readSectors(track, c, h, r, n, transferBuffer, wanted);
    if (delivered == 0) return CutResult::NotRead;
    std::printf(kCuttingFormat, name);

    // Only bytes that this read delivered go into the file, never what earlier
    // reads left behind them in the buffer.
    const int kept = std::clamp(delivered - skip, 0, length);
    if (delivered < wanted) {
        char shortfall[64];
        std::snprintf(shortfall, sizeof shortfall, "only %d of %d bytes could be read", kept, length);
        reportError(name, shortfall);
    }
    if (imageGuard.isImage(name)) {
        reportError(name, "is the image file itself; not written");
        return CutResult::Failed;
    }
    return writeOutput(name, transferBuffer + skip, kept) ? CutResult::Written : CutResult::Failed;
}
