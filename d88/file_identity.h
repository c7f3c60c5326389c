#ifndef D88_FILE_IDENTITY_H
#define D88_FILE_IDENTITY_H

#include <cstdint>
#include <cstdio>

// Which file an open handle refers to, whatever name or link reached it: two
// handles with the same identity are the same file.
struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool sameFileAs(const FileIdentity& other) const {
        return known && other.known && device == other.device && inode == other.inode;
    }
};

// What an output needs to know of an open file besides its identity.
struct FileStatus {
    FileIdentity identity;  // unknown when the file cannot be asked
    bool regular = false;
    std::uint64_t size = 0;
};

FileStatus statusOfDescriptor(int descriptor);
// The identity of a stream's file; unknown for a stream with no file under it
// (a memory stream).
FileIdentity identityOfStream(std::FILE* stream);

#endif
