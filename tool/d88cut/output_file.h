#ifndef TOOL_D88CUT_OUTPUT_FILE_H
#define TOOL_D88CUT_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>

#include "platform/output_platform.h"
#include "tool/d88cut/image_guard.h"

enum class OutputResult {
    Written,
    IsImage,  // the name leads to the image file: left as it was
    Failed,   // `error` says why; what stood at the name is left as it was
};

// Puts a file of `count` bytes at `name` (in the current directory, or a path
// into folders that stand already), whole or not
// at all: the bytes go into a new temporary file beside it, which takes the
// name only once all of them are written and the file is closed. Whatever stood
// at the name (a file, a link, a FIFO, a device) is replaced, never written
// through; a name that leads to the image is left alone. No temporary file
// stays behind, also when a signal ends the process.
// The bytes go out through `calls`.
OutputResult writeOutputFile(const char* name, const std::uint8_t* bytes, std::size_t count, const ImageGuard& image,
                             const OutputCalls& calls, int& error);

#endif
