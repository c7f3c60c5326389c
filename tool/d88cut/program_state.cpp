#include "program_state.h"

std::uint8_t transferBuffer[kTransferBufferSize];
D88Image image;
