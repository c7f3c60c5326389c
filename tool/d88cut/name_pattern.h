#ifndef TOOL_D88CUT_NAME_PATTERN_H
#define TOOL_D88CUT_NAME_PATTERN_H

#include <string>

// Whether `text` matches `pattern`, where * stands for any run of bytes and
// ? for any one character, and ASCII letters match in either case (as the
// disks' systems take names).
bool matchesPattern(const std::string& pattern, const std::string& text);

#endif
