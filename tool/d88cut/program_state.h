#ifndef TOOL_D88CUT_PROGRAM_STATE_H
#define TOOL_D88CUT_PROGRAM_STATE_H

#include <cstdint>

#include "d88/d88_image.h"
#include "tool/common/catalogue.h"

// The two things the program owns for all its life, handed to each run.

// Every read of the tool lands at the start of this buffer; it is never freed.
extern std::uint8_t transferBuffer[kTransferBufferSize];

// The one reader of the tool; a run opens it and closes it again.
extern D88Image image;

#endif
