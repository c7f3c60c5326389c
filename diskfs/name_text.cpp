/*
 * Turns a name's raw bytes into UTF-8. The JIS route maps byte by byte; the CP932 route first
 * offers the whole name to the platform's converter and falls back to the same byte loop. The
 * UTF-16 route joins surrogate pairs itself. No state is kept between calls.
 */
#include "diskfs/name_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/name_text.h"

namespace {

// Checks nothing itself: callers must pass no surrogate and nothing above 0x10FFFF. 0xA5 gives
// 0xC0 | 2 and 0x80 | 0x25, the bytes C2 A5.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendEscape(std::string& out, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

// One character a byte. JIS X 0201's Roman half has the yen sign and the
// overline where ASCII has the backslash and the tilde; CP932 keeps ASCII's.
std::string singleByteText(const std::string& bytes, bool jisRoman) {
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (jisRoman && b == 0x5C) {
            appendUtf8(out, 0xA5);
        } else if (jisRoman && b == 0x7E) {
            appendUtf8(out, 0x203E);
        } else if (b >= 0x20 && b < 0x7F) {
            out += ch;
        } else if (b >= 0xA1 && b <= 0xDF) {
            appendUtf8(out, 0xFF61u + (b - 0xA1u));
        } else {
            appendEscape(out, b);
        }
    }
    return out;
}

}  // namespace

std::string jisX0201Text(const std::string& bytes) { return singleByteText(bytes, true); }

std::string cp932Text(const std::string& bytes) {
    std::string text;
    bool printable = true;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // One control byte sends the whole name to the byte loop, which escapes it. No Shift_JIS
        // trail byte is caught here: they start at 0x40 and leave out 0x7F.
        if (b < 0x20 || b == 0x7F) printable = false;
    }
    if (printable && shiftJisToUtf8(bytes, text)) return text;
    return singleByteText(bytes, false);
}

std::string utf16LeText(const std::string& bytes) {
    std::string out;
    // An odd last byte is dropped; a zero unit doesn't end the name.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t unit = static_cast<unsigned char>(bytes[i]) |
                             static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                                      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step below skips
                // the low half.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Only this unit is replaced; the one after it is read afresh.
        if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
        appendUtf8(out, unit);
    }
    return out;
}
