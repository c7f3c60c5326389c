#ifndef DISKFS_NAME_TEXT_H
#define DISKFS_NAME_TEXT_H

#include <string>

// A name's bytes as UTF-8 text. JIS X 0201: ASCII and half-width katakana
// (0xA1-0xDF), as the 8-bit machines' own names are. CP932: Shift_JIS as
// MS-DOS wrote it, through the system's converter. Either way a byte that is
// no character stands as \xNN, so that no name is lost or confused.
std::string jisX0201Text(const std::string& bytes);
std::string cp932Text(const std::string& bytes);
// UTF-16 code units (little-endian pairs) as UTF-8; a lone surrogate stands
// as U+FFFD.
std::string utf16LeText(const std::string& bytes);

#endif
