/*
 * Opens, seeks and describes stdio streams through POSIX calls, and reports failure by a null
 * pointer, false or a default FileStatus.
 */
#include <stdio.h>
#include <unistd.h>

#include <sys/stat.h>

#include "platform_file.h"

std::FILE* openForReading(const char* path) { return std::fopen(path, "rb"); }

bool seekStream(std::FILE* stream, std::uint64_t position) {
    // The range test comes first, since a position above INT64_MAX would not fit the signed off_t.
    return position <= kLargestFilePosition && fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

// Moves by zero bytes, so a stream that can seek keeps its position.
bool canSeek(std::FILE* stream) { return fseeko(stream, 0, SEEK_CUR) == 0; }

FileStatus statusOfStream(std::FILE* stream) {
    struct stat facts {};
    if (fstat(fileno(stream), &facts) != 0) return {};
    FileStatus status;
    status.identity =
        FileIdentity{true, static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino)};
    status.regular = S_ISREG(facts.st_mode);
    status.directory = S_ISDIR(facts.st_mode);
    status.size = facts.st_size > 0 ? static_cast<std::uint64_t>(facts.st_size) : 0;
    status.modified = static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec;
    return status;
}
