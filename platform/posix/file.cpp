/*
 * Answers questions about open streams and names with POSIX calls, reporting failure through
 * return values rather than exceptions. readAt takes its position as an argument and leaves the
 * stream's own position alone, while seekStream moves it. Both status functions fill a struct stat
 * and share statusOf, so the identity of an open stream can be compared with that of a name.
 */
#include <stdio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "platform/platform_file.h"

std::FILE* openForReading(const char* path) { return std::fopen(path, "rb"); }

std::size_t readAt(std::FILE* stream, std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) {
    failed = false;
    // Subtracting here avoids a sum that could wrap: with a count of 10, the last position let
    // through is INT64_MAX - 10.
    if (position > kLargestFilePosition - count) {
        errno = EINVAL;
        failed = true;
        return 0;
    }
    const int descriptor = fileno(stream);
    std::size_t got = 0;
    // pread may deliver less than asked, so this goes on until count is reached, the file ends (0)
    // or a call fails; bytes that arrived before a failure still count in the result.
    while (got < count) {
        const ssize_t n = pread(descriptor, dest + got, count - got, static_cast<off_t>(position + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool canSeek(std::FILE* stream) { return fseeko(stream, 0, SEEK_CUR) == 0; }

bool seekStream(std::FILE* stream, std::uint64_t position) {
    return position <= kLargestFilePosition && fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool standardErrorIsTerminal() { return isatty(2) != 0; }

bool standardOutputShowsUtf8() {
    if (isatty(1) == 0) return false;
    // The first of these that is set rules, as it does for the C library.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty value counts as unset: LC_ALL="" with LANG=en_US.UTF-8 gives true, but LC_ALL=C
        // gives false without a look at LANG.
        if (value == nullptr || *value == '\0') continue;
        std::string folded;
        for (const char* p = value; *p != '\0'; ++p)
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        return folded.find("utf-8") != std::string::npos || folded.find("utf8") != std::string::npos;
    }
    return false;
}

bool utcCalendar(std::int64_t seconds, std::tm& out) {
    const auto time = static_cast<time_t>(seconds);
    // The cast back catches a value that a narrower time_t would have changed.
    return static_cast<std::int64_t>(time) == seconds && gmtime_r(&time, &out) != nullptr;
}

namespace {

FileStatus statusOf(const struct stat& facts) {
    FileStatus status;
    status.identity =
        FileIdentity{true, static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino)};
    status.regular = S_ISREG(facts.st_mode);
    status.directory = S_ISDIR(facts.st_mode);
    status.size = facts.st_size > 0 ? static_cast<std::uint64_t>(facts.st_size) : 0;
    status.modified = static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec;
    return status;
}

}  // namespace

FileStatus statusOfStream(std::FILE* stream) {
    struct stat facts {};
    return fstat(fileno(stream), &facts) == 0 ? statusOf(facts) : FileStatus{};
}

NameStatus statusOfName(const char* name, bool followLinks) {
    struct stat facts {};
    // A link that leads nowhere fails stat but not lstat, so it exists only when links are not
    // followed.
    if ((followLinks ? stat(name, &facts) : lstat(name, &facts)) != 0) return {};
    return NameStatus{true, S_ISLNK(facts.st_mode), statusOf(facts)};
}
