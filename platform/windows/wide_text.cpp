/*
 * Both conversions ask the system twice, first for the length and then for the text, and hand back
 * strings without the terminator.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cerrno>

bool wideName(const char* utf8, std::wstring& wide) {
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (units <= 0) {
        errno = ENOENT;
        return false;
    }
    // The -1 length makes units count the terminator: "abc" needs 4, and the resize below leaves
    // 3.
    wide.assign(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), units);
    wide.resize(static_cast<std::size_t>(units - 1));
    return true;
}

bool utf8Name(const wchar_t* wide, std::string& utf8) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // Even empty text counts 1 for its terminator, so 0 means failure.
    if (bytes <= 0) return false;
    utf8.assign(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(bytes - 1));
    return true;
}
