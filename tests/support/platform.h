#ifndef TESTS_SUPPORT_PLATFORM_H
#define TESTS_SUPPORT_PLATFORM_H

// What the system the tests run on offers, so that a test with no counterpart
// there skips itself and says why. One source file per system.

namespace testimage {

// bash, FIFOs, redirections and /dev/full.
bool hasPosixShell();
// Symbolic links, and a process started with no arguments at all.
bool hasPosixFiles();
// Every file system folds case (Windows, and Wine on Linux).
bool foldsCase();
// Root and /dev/fuse, for a FAT file system mounted through FUSE.
bool canMountFuse();
// Root, for a small file system mounted to run out of room.
bool canMount();
// The device that swallows what is written to it.
const char* nullDevice();

}  // namespace testimage

#endif
