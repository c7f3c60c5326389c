#ifndef TOOL_OUTPUT_FILE_H
#define TOOL_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>

#include "platform_file.h"

enum class OutputResult {
    Written,
    IsImage,  // the name leads to the image file: left as it was
    Failed,   // `error` says why
};

// Writes `count` bytes to the file `name`, created or replaced. Whether it is
// the image is decided on the opened file itself, before anything is cut off
// it: no name the file system folds, no link and no rename during the run can
// make the image an output.
OutputResult writeOutputFile(const char* name, const std::uint8_t* bytes, std::size_t count, const FileIdentity& image,
                             int& error);

#endif
