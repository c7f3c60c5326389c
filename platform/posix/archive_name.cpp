#include "platform/archive_name.h"

#include <archive.h>
#include <archive_entry.h>

#include <cwchar>

namespace {

bool isLha(archive* a) { return (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_LHA; }

}  // namespace

// LHA names come as Unicode, converted from the locale's characters unless
// the archive names its code page: read as Latin-1, each byte becomes the
// character of its value, and the bytes come back whole (Japanese LHA names
// are CP932, which the locale of a Linux system is not).
void keepNameBytes(archive* a) { archive_read_set_format_option(a, "lha", "hdrcharset", "ISO-8859-1"); }

// With the locale's characters UTF-8, libarchive gives a UTF-8 form only of
// names the archive declares as Unicode or whose bytes are UTF-8; other bytes
// come as stored.
ArchiveName archiveMemberName(archive* a, archive_entry* entry) {
    if (isLha(a)) {
        const wchar_t* wide = archive_entry_pathname_w(entry);
        std::string bytes;
        bool asRead = wide != nullptr;
        for (const wchar_t* c = wide; asRead && *c != L'\0'; ++c) {
            asRead = static_cast<unsigned long>(*c) <= 0xFF;
            bytes += static_cast<char>(static_cast<unsigned char>(*c));
        }
        // A name whose archive gives its code page came as its characters.
        if (asRead) return {bytes, false};
    }
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return {utf8, true};
    const char* raw = archive_entry_pathname(entry);
    return {raw != nullptr ? raw : "", false};
}

// Names are read the same way whatever the archive.
ArchiveNameScope::ArchiveNameScope(const unsigned char*, std::size_t) {}
ArchiveNameScope::~ArchiveNameScope() = default;
