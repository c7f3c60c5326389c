#ifndef PLATFORM_WINDOWS_WIDE_TEXT_H
#define PLATFORM_WINDOWS_WIDE_TEXT_H

#include <string>

// Names arrive as UTF-8 and the system takes UTF-16: the one conversion of
// the layer, each result a string of its caller's.

// False (and errno ENOENT: no file has such a name) for bytes that are not
// UTF-8.
bool wideName(const char* utf8, std::wstring& wide);
// False for text the system cannot convert.
bool utf8Name(const wchar_t* wide, std::string& utf8);

#endif
