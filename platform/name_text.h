#ifndef PLATFORM_NAME_TEXT_H
#define PLATFORM_NAME_TEXT_H

#include <string>

// A disk name's bytes as UTF-8 text, read as Shift_JIS (code page 932, in
// which ASCII stands as it is); false when they are not valid Shift_JIS. The
// system's own converter does it: iconv on Linux, code page 932 on Windows.
bool shiftJisToUtf8(const std::string& bytes, std::string& text);

// Lets the archive library give names in UTF-8 on the calling thread: the
// characters of names are taken as UTF-8 (Linux: the C.UTF-8 locale, for
// character types alone; the library would otherwise turn every name beyond
// ASCII into nothing). Where the system has no such setting, names stay as
// the library gives them. Called before each archive is opened; only the
// first call does anything.
void takeNamesAsUtf8();

#endif
