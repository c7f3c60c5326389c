#ifndef TOOL_D88CUT_EXTRACT_RUN_H
#define TOOL_D88CUT_EXTRACT_RUN_H

#include "d88/d88_image.h"
#include "platform/output_platform.h"

// Whether the command line asks for the files a disk's file system holds:
// its first argument is an option of theirs (--files, --extract, ...).
bool asksForDiskFiles(int argc, char** argv);

// Lists (--files) or writes (--extract) the files of each disk's file system.
// Returns the exit status: 0 where every file asked for was listed or written
// whole, 1 where one was not (or the image could not be read), 2 for a
// usage error.
int runDiskFiles(int argc, char** argv, D88Image& image, const OutputCalls& calls);

#endif
