#ifndef PLATFORM_ARCHIVE_NAME_H
#define PLATFORM_ARCHIVE_NAME_H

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

// The name of `entry`, read by `a`.
ArchiveName archiveMemberName(archive* a, archive_entry* entry);

#endif
