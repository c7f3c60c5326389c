#include "platform/name_text.h"

#include <windows.h>

#include <utility>

bool shiftJisToUtf8(const std::string& bytes, std::string& text) {
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    // Never more UTF-16 units than bytes, nor more than three bytes of UTF-8
    // a unit.
    std::wstring wide(bytes.size(), L'\0');
    const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                          wide.data(), static_cast<int>(wide.size()));
    if (units == 0) return false;
    std::string out(3 * static_cast<std::size_t>(units), '\0');
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    if (length == 0) return false;
    out.resize(static_cast<std::size_t>(length));
    text = std::move(out);
    return true;
}

// The names come as the system's code page gives them.
void takeNamesAsUtf8() {}
