#ifndef D88_PLATFORM_FILE_H
#define D88_PLATFORM_FILE_H

// The file access that differs between systems, in one place (one source file
// per system, chosen by the build). Names are UTF-8 bytes as the program got
// them; positions are 64-bit; a file's identity is what the system says makes
// two handles the same file, whatever names or links reached them.

#include <cstddef>
#include <cstdint>
#include <cstdio>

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
    std::uint64_t size = 0;
};

// The largest position a stream can be sought to.
constexpr std::uint64_t kLargestFilePosition = INT64_MAX;

// Opens a file for reading as raw bytes; nullptr (and errno) when it cannot.
std::FILE* openForReading(const char* path);
// Seeks to an absolute position; false where the stream cannot go.
bool seekStream(std::FILE* stream, std::uint64_t position);
// False for a pipe, a FIFO or a terminal.
bool canSeek(std::FILE* stream);
// The identity of a stream's file; unknown for a stream with no file under it.
FileIdentity identityOfStream(std::FILE* stream);

// Opens a file for writing as raw bytes, created when missing and not cut off;
// -1 (and errno) when it cannot.
int openForWriting(const char* name);
FileStatus statusOfDescriptor(int descriptor);
// Writes some of `count` bytes: how many, or -1 with errno set.
std::int64_t writeSome(int descriptor, const std::uint8_t* bytes, std::size_t count);
// Each false with errno set.
bool truncateDescriptor(int descriptor, std::uint64_t size);
bool closeDescriptor(int descriptor);

#endif
