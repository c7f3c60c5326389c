#ifndef D88_BYTE_SOURCE_H
#define D88_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/platform_file.h"

// Where the reader's bytes come from: a file, a stream copied into one, or
// bytes in memory; tests give it sources that fail or deliver short reads.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `count` bytes at `position`; how many arrived. Fewer than asked
    // (even none) where the source gives less at once or its end is there;
    // `failed` set, and errno saying why, where the read failed.
    virtual std::size_t readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) = 0;
    // The length; false where it cannot be told.
    virtual bool length(std::uint64_t& bytes) const = 0;
    // Whether the length is what reads get (a regular file, bytes in memory),
    // not a figure that says nothing of them (a device, a file of /proc).
    virtual bool lengthIsReadable() const = 0;
    // What the system said of the file when it was opened; nothing for
    // bytes in memory.
    virtual FileStatus status() const = 0;
    // What the system says of the file now: a file that changed while it
    // was read says so against status().
    virtual FileStatus statusNow() const { return status(); }
    // Whether the source holds every byte of what it stands for: not so for
    // an archive member kept only in part.
    virtual bool holdsAll() const { return true; }
};

// The bytes [data, data + size), which the caller keeps while the source
// lives.
std::unique_ptr<ByteSource> memorySource(const std::uint8_t* data, std::size_t size);

// A stream opened for reading, which the source owns and closes. One that
// cannot be sought (a pipe, a FIFO, a terminal) is copied once into an
// unnamed temporary file, removed by the system when the process ends, and
// read from there; the copy stops at `copyLimit` bytes, and the rest of the
// stream is left unread. nullptr (and errno) for a null stream, or one that
// cannot be copied whole either.
std::unique_ptr<ByteSource> streamSource(std::FILE* stream, std::uint64_t copyLimit);
// The file at `path` (UTF-8 on every system), as the reader opens an image:
// unbuffered, since the reader keeps its own windows; a stream that cannot be
// sought is copied as streamSource copies it. nullptr (and errno) where it
// cannot be opened.
std::unique_ptr<ByteSource> fileSource(const char* path, std::uint64_t copyLimit);

#endif
