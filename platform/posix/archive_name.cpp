#include "platform/archive_name.h"

#include <archive_entry.h>

// With the locale's characters UTF-8, libarchive gives a UTF-8 form only of
// names the archive declares as Unicode or whose bytes are UTF-8; other bytes
// come as stored.
ArchiveName archiveMemberName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return {utf8, true};
    const char* raw = archive_entry_pathname(entry);
    return {raw != nullptr ? raw : "", false};
}
