#ifndef TOOL_D88INFO_TEXT_TEXT_FORMS_H
#define TOOL_D88INFO_TEXT_TEXT_FORMS_H

#include <string>

#include "tool/common/escaped_bytes.h"

// How bytes from outside (disk names, the image's path) are shown, so that
// none of them can reach the terminal as a control or forge a line.

// Valid UTF-8 with no control character (C0, DEL or C1), no format character
// (Unicode's Cf: bidirectional controls, zero-width characters) and no line or
// paragraph separator in it.
bool printableText(const std::string& utf8);
// Valid UTF-8.
bool validUtf8(const std::string& bytes);
// `text` as it stands where it is printable text, else escaped (\xNN).
std::string shownText(const std::string& text);
// A name a DAT gives: UTF-8 as it stands, else its characters where it is
// Shift_JIS (as Japanese DAT tools write ClrMamePro's text), else its bytes.
std::string datText(const std::string& bytes);
// Whether any byte is outside ASCII.
bool beyondAscii(const std::string& bytes);

#endif
