#ifndef TOOL_COMMON_ESCAPED_BYTES_H
#define TOOL_COMMON_ESCAPED_BYTES_H

#include <string>

// Bytes from outside (a path as the user gave it, a disk name) as both
// programs show them where no control may reach the terminal and no line may
// be forged: printable ASCII as it stands, any other byte (and the backslash)
// as \xNN.
std::string escapedBytes(const std::string& bytes);

#endif
