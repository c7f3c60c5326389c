#include "platform/name_text.h"

#include <windows.h>

bool shiftJisToUtf8(const std::string& bytes, std::string& text) {
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    wchar_t wide[64];
    const int units =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 64);
    if (units == 0) return false;
    char out[256];
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, units, out, sizeof out, nullptr, nullptr);
    if (length == 0) return false;
    text.assign(out, static_cast<std::size_t>(length));
    return true;
}

// The names come as the system's code page gives them.
void takeNamesAsUtf8() {}
