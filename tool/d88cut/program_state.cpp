/*
 * Static storage: the buffer starts zeroed and needs no allocation.
 */
#include "tool/d88cut/program_state.h"

std::uint8_t transferBuffer[kTransferBufferSize];
D88Image image;
