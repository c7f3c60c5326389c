#ifndef TOOL_PROGRAM_STATE_H
#define TOOL_PROGRAM_STATE_H

#include <cstdint>

#include "catalogue.h"
#include "d88_image.h"
#include "image_guard.h"

// Every read of the tool lands at the start of this buffer; it is never freed.
extern std::uint8_t transferBuffer[kTransferBufferSize];

// The one reader of the tool; closed when the process ends.
extern D88Image image;

// What tells the outputs apart from the image that `image` opened.
extern ImageGuard imageGuard;

#endif
