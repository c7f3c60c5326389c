#ifndef PLATFORM_OUTPUT_PLATFORM_H
#define PLATFORM_OUTPUT_PLATFORM_H

// The file-system calls of d88cut's write side that differ between systems,
// one source file per system (chosen by the build). Names are UTF-8 bytes.

#include <cstddef>
#include <cstdint>
#include <string>

// The absolute path that `name` resolves to, links followed; false where it
// cannot be told (it does not exist, say).
bool canonicalPath(const char* name, std::string& path);

// Makes the folder `name`; false and errno where it cannot (EEXIST where
// something stands there already).
bool makeFolder(const char* name);

// A number of this process, for names no other running process makes.
unsigned long processNumber();

// Creates the file `name` for writing, only where nothing stands at that name
// (a link is never followed), and marks it as temporary: should a signal end
// the process (any signal whose default ends it, but SIGKILL; on Windows
// Ctrl+C, Ctrl+Break and the console closing) before the mark is dropped, the
// file is removed first. Only a file this call created is marked, and one file
// at a time holds the mark. -1 and errno when it cannot be created.
int createTemporary(const char* name);
// Removes the temporary file and drops its mark.
void removeTemporary(const char* name);
// Removes the marked temporary file, if any: for a run that ends some other
// way than through the write side (it ran out of memory).
void removeMarkedTemporary();
// Puts the temporary file at `target`, in place of whatever stood there (a
// file, a link, a FIFO, a device) in one step, and drops its mark; false and
// errno when it cannot (the file and its mark stay).
bool renameTemporary(const char* name, const char* target);

// The calls that write and close an output, handed to a run so that a test
// can give it failing ones in the place of the system's own.
struct OutputCalls {
    // Writes some of `count` bytes: how many, or -1 with errno set.
    std::int64_t (*writeSome)(int descriptor, const std::uint8_t* bytes, std::size_t count);
    // False with errno set.
    bool (*close)(int descriptor);
};
const OutputCalls& systemOutputCalls();

#endif
