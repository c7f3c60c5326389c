#ifndef TOOL_PROGRAM_STATE_H
#define TOOL_PROGRAM_STATE_H

#include <cstdint>

#include "d88_image.h"

// As many bytes as 40 cylinders x 2 sides x 16 sectors x 256 bytes. Every read
// of the tool lands at its start; it is never freed.
constexpr int kTransferBufferSize = 327680;
extern std::uint8_t transferBuffer[kTransferBufferSize];

// The one reader of the tool; closed when the process ends.
extern D88Image image;

#endif
