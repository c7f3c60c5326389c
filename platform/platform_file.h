#ifndef PLATFORM_PLATFORM_FILE_H
#define PLATFORM_PLATFORM_FILE_H

// The file access that differs between systems, for the reader and for the
// programs that ask it of their own names, in one place (one source file per
// system, chosen by the build). Names are UTF-8 bytes as the program got them;
// positions are 64-bit; a file's identity is what the system says makes two
// handles the same file, whatever names or links reached them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool sameFileAs(const FileIdentity& other) const {
        return known && other.known && device == other.device && inode == other.inode;
    }
};

struct FileStatus {
    FileIdentity identity;  // unknown when the file cannot be asked
    bool regular = false;
    bool directory = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // last modification, in nanoseconds since 1970 (UTC)
};

// The largest position a stream can be sought to.
constexpr std::uint64_t kLargestFilePosition = INT64_MAX;

// Opens a file for reading as raw bytes; nullptr (and errno) when it cannot.
std::FILE* openForReading(const char* path);
// Reads up to `count` bytes at `position` in one call where the system can
// (pread); returns how many arrived, fewer at the end of the file or when the
// read failed (then `failed` is set, and errno says why).
std::size_t readAt(std::FILE* stream, std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed);
// False for a pipe, a FIFO or a terminal.
bool canSeek(std::FILE* stream);
// Puts a stream's position at `position` (64 bits on every system); false
// when it cannot.
bool seekStream(std::FILE* stream, std::uint64_t position);
// Whether standard error is a terminal (a console window on Windows).
bool standardErrorIsTerminal();
// Whether standard output is a terminal that shows UTF-8: one whose locale
// (LC_ALL, LC_CTYPE or LANG) names UTF-8, or a console window set to code
// page 65001.
bool standardOutputShowsUtf8();
// The calendar date and time in UTC of `seconds` since 1970; false where the
// system cannot say (out of its range).
bool utcCalendar(std::int64_t seconds, std::tm& out);
// What the system says of a stream's file; no identity for a stream with no
// file under it.
FileStatus statusOfStream(std::FILE* stream);

// What stands at a name: the entry itself (a link as a link) or, following
// links, what it leads to. Nothing is known of a name that does not exist.
struct NameStatus {
    bool exists = false;
    bool link = false;  // a symbolic link (a reparse point on Windows)
    FileStatus file;
};
NameStatus statusOfName(const char* name, bool followLinks);

#endif
