#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>

#include "platform_file.h"

std::FILE* openForReading(const char* path) { return std::fopen(path, "rb"); }

bool seekStream(std::FILE* stream, std::uint64_t position) {
    return position <= kLargestFilePosition && fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool canSeek(std::FILE* stream) { return fseeko(stream, 0, SEEK_CUR) == 0; }

FileIdentity identityOfStream(std::FILE* stream) { return statusOfDescriptor(fileno(stream)).identity; }

int openForWriting(const char* name) { return open(name, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666); }

FileStatus statusOfDescriptor(int descriptor) {
    struct stat facts {};
    if (descriptor < 0 || fstat(descriptor, &facts) != 0) return {};
    FileStatus status;
    status.identity =
        FileIdentity{true, static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino)};
    status.regular = S_ISREG(facts.st_mode);
    status.size = facts.st_size > 0 ? static_cast<std::uint64_t>(facts.st_size) : 0;
    return status;
}

std::int64_t writeSome(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    ssize_t written;
    do {
        written = write(descriptor, bytes, count);
    } while (written < 0 && errno == EINTR);
    return written;
}

bool truncateDescriptor(int descriptor, std::uint64_t size) {
    return ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}

bool closeDescriptor(int descriptor) { return close(descriptor) == 0; }
