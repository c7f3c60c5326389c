#include "platform/archive_name.h"

#include <archive_entry.h>
#include <windows.h>

#include <cwchar>

namespace {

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

// In the C locale every LHA name converts, one character a byte.
void keepNameBytes(archive*) {}

// In the C locale libarchive keeps the bytes of a name the archive does not
// declare (one character a byte), and keeps a declared one as UTF-16 alone,
// which has no form in that locale.
ArchiveName archiveMemberName(archive*, archive_entry* entry) {
    if (const char* raw = archive_entry_pathname(entry)) return {raw, false};
    const wchar_t* wide = archive_entry_pathname_w(entry);
    return {wide != nullptr ? utf8Of(wide) : std::string(), wide != nullptr};
}

// Names are read the same way whatever the archive.
ArchiveNameScope::ArchiveNameScope(const unsigned char*, std::size_t) {}
ArchiveNameScope::~ArchiveNameScope() = default;
