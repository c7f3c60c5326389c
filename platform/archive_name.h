#ifndef PLATFORM_ARCHIVE_NAME_H
#define PLATFORM_ARCHIVE_NAME_H

#include <cstddef>
#include <string>

struct archive;
struct archive_entry;

// A member's name as the archive holds it: UTF-8 where the archive declares
// its names as Unicode, else the bytes it stores. libarchive gives these by
// different calls on each system (the locale's characters on Linux, UTF-16 on
// Windows), so this is where each system's way is undone.
struct ArchiveName {
    std::string bytes;
    bool declaredUtf8 = false;
};

// Sets the reader `a` up so that archiveMemberName can give its names' bytes
// whatever they are: an LHA name that is not in the locale's characters
// otherwise ends the archive (libarchive turns LHA names into Unicode).
void keepNameBytes(archive* a);

// While it lives, names are read as an archive that begins with `first`
// (`count` bytes) needs, where the system's way of reading names is one for
// the whole program (the page's): an LHA's in a locale that keeps bytes as
// they are, every other's in one of UTF-8. Elsewhere it does nothing.
class ArchiveNameScope {
public:
    ArchiveNameScope(const unsigned char* first, std::size_t count);
    ~ArchiveNameScope();
    ArchiveNameScope(const ArchiveNameScope&) = delete;
    ArchiveNameScope& operator=(const ArchiveNameScope&) = delete;

private:
    std::string previous_;  // the locale to go back to; "" where none was changed
};

// The name of `entry`, read by `a`.
ArchiveName archiveMemberName(archive* a, archive_entry* entry);

#endif
