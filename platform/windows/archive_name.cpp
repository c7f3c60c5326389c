#include "platform/archive_name.h"

#include <archive_entry.h>
#include <windows.h>

#include <cwchar>

#include "platform/name_text.h"

namespace {

bool isUtf8(const std::string& bytes) {
    return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) != 0;
}

bool isShiftJis(const std::string& bytes) {
    std::string text;
    return shiftJisToUtf8(bytes, text);
}

// libarchive turns every '\' of a zip name without '/' into '/', reading the
// bytes one a character, so a Shift_JIS character whose second byte is 0x5C
// ("ソ" is 83 5C) is split in two. A lead byte before '/' shows it was done;
// then every '/' was a '\'.
std::string undoSeparatorRewrite(const std::string& bytes) {
    if (isUtf8(bytes) || isShiftJis(bytes)) return bytes;
    bool split = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
            split = split || bytes[i + 1] == '/';
            ++i;
        }
    }
    if (!split) return bytes;
    std::string restored = bytes;
    for (char& c : restored) {
        if (c == '/') c = '\\';
    }
    return isShiftJis(restored) ? restored : bytes;
}

std::string utf8Of(const wchar_t* wide) {
    const int units = static_cast<int>(std::wcslen(wide));
    if (units == 0) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, units, text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace

// In the C locale libarchive keeps the bytes of a name the archive does not
// declare (one character a byte), and keeps a declared one as UTF-16 alone,
// which has no form in that locale.
ArchiveName archiveMemberName(archive_entry* entry) {
    if (const char* raw = archive_entry_pathname(entry)) return {undoSeparatorRewrite(raw), false};
    const wchar_t* wide = archive_entry_pathname_w(entry);
    return {wide != nullptr ? utf8Of(wide) : std::string(), wide != nullptr};
}
