/*
 * Builds the shown text byte by byte: a tab becomes \x09 and a backslash \x5C, so an escape in the
 * result cannot be mistaken for input text.
 */
#include "tool/common/escaped_bytes.h"

#include <cstdio>

std::string escapedBytes(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    return out;
}
