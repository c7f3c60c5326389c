#ifndef PLATFORM_NAME_TEXT_H
#define PLATFORM_NAME_TEXT_H

#include <string>

// A disk name's bytes as UTF-8 text, read as Shift_JIS (code page 932, in
// which ASCII stands as it is); false when they are not valid Shift_JIS. The
// system's own converter does it: iconv on Linux, code page 932 on Windows.
bool shiftJisToUtf8(const std::string& bytes, std::string& text);

#endif
