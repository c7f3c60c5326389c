#ifndef PLATFORM_LHA_NAME_BYTES_H
#define PLATFORM_LHA_NAME_BYTES_H

#include <archive.h>
#include <archive_entry.h>

#include <string>

// The bytes of an LHA member's name, where the system's reading gave them
// back one character a byte: as Latin-1 (the character of each byte's value)
// or in a C locale that keeps a byte past ASCII as 0xDF00 + the byte. False
// for any other archive, and for a name that came as the characters of a
// code page its archive declares.
inline bool lhaNameBytes(archive* a, archive_entry* entry, std::string& bytes) {
    if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_LHA) return false;
    const wchar_t* wide = archive_entry_pathname_w(entry);
    if (wide == nullptr) return false;
    bytes.clear();
    for (const wchar_t* c = wide; *c != L'\0'; ++c) {
        const auto point = static_cast<unsigned long>(*c);
        const unsigned long byte = point >= 0xDF80 && point <= 0xDFFF ? point - 0xDF00 : point;
        if (byte > 0xFF) return false;
        bytes += static_cast<char>(static_cast<unsigned char>(byte));
    }
    return true;
}

#endif
