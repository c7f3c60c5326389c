#ifndef TOOL_D88INFO_TEXT_TEXT_FORMAT_H
#define TOOL_D88INFO_TEXT_TEXT_FORMAT_H

#include <string>

// printf into a string of any length.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

#endif
