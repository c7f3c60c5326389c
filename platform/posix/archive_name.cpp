#include "platform/archive_name.h"

#include <archive.h>
#include <archive_entry.h>

#include "platform/lha_name_bytes.h"

// LHA names come as Unicode, converted from the locale's characters unless
// the archive names its code page: read as Latin-1, each byte becomes the
// character of its value, and the bytes come back whole (Japanese LHA names
// are CP932, which the locale of a Linux system is not).
void keepNameBytes(archive* a) { archive_read_set_format_option(a, "lha", "hdrcharset", "ISO-8859-1"); }

// With the locale's characters UTF-8, libarchive gives a UTF-8 form only of
// names the archive declares as Unicode or whose bytes are UTF-8; other bytes
// come as stored.
ArchiveName archiveMemberName(archive* a, archive_entry* entry) {
    if (std::string bytes; lhaNameBytes(a, entry, bytes)) return {bytes, false};
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return {utf8, true};
    const char* raw = archive_entry_pathname(entry);
    return {raw != nullptr ? raw : "", false};
}

// Names are read the same way whatever the archive.
ArchiveNameScope::ArchiveNameScope(const unsigned char*, std::size_t) {}
ArchiveNameScope::~ArchiveNameScope() = default;
