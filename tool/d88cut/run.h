#ifndef TOOL_D88CUT_RUN_H
#define TOOL_D88CUT_RUN_H

#include <cstdint>

#include "d88/d88_image.h"
#include "platform/output_platform.h"

// The tool's entry routine: checks the command line, opens the image through
// `image`, recognises and cuts every disk through `transferBuffer`
// (kTransferBufferSize bytes), writes through `calls`, and closes the image.
// Returns the exit status: 0 after a run over all disks, 1 after a usage or
// open failure, when an output could not be written, or when a read of the
// image failed.
int runD88Cut(int argc, char** argv, D88Image& image, std::uint8_t* transferBuffer,
              const OutputCalls& calls = systemOutputCalls());

#endif
