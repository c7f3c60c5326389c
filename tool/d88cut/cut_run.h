#ifndef TOOL_D88CUT_CUT_RUN_H
#define TOOL_D88CUT_CUT_RUN_H

#include <cstdint>

#include "d88/d88_image.h"
#include "platform/output_platform.h"
#include "tool/common/console.h"
#include "tool/d88cut/image_guard.h"
#include "tool/d88cut/read_error_report.h"

// What one run of d88cut works on: the reader and the transfer buffer that
// the program hands it, its console, the calls that write the outputs, what
// tells an output from the image, and the report of the image's read errors.
struct CutRun {
    D88Image& image;
    std::uint8_t* buffer;  // kTransferBufferSize bytes
    Console& console;
    const OutputCalls& calls;
    ImageGuard guard;
    ReadErrorReport readErrors;
};

#endif
