#include "tool/d88info/text_forms.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>

namespace {

// Characters that steer how text is shown without showing themselves (Unicode's
// format characters, Cf: bidirectional overrides and isolates, zero-width
// ones, the soft hyphen, tags) and the line and paragraph separators (Zl, Zp):
// a terminal may reorder or break what is printed around them.
struct Range {
    char32_t first, last;
};
constexpr Range kInvisible[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool invisible(char32_t c) {
    return std::any_of(std::begin(kInvisible), std::end(kInvisible),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// The code point at `i`, and the index after it; false where the bytes there
// are no UTF-8 character (a lead byte without its continuation bytes, an
// overlong form, a surrogate, beyond U+10FFFF).
bool codePointAt(const std::string& utf8, std::size_t& i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(utf8[i++]);
    if (lead < 0x80) {
        c = lead;
        return true;
    }
    const int more = lead >= 0xC2 && lead < 0xE0   ? 1
                     : lead >= 0xE0 && lead < 0xF0 ? 2
                     : lead >= 0xF0 && lead < 0xF5 ? 3
                                                   : 0;
    if (more == 0) return false;
    c = static_cast<char32_t>(lead & (0x3F >> more));
    for (int k = 0; k < more; ++k) {
        if (i >= utf8.size()) return false;
        const auto next = static_cast<unsigned char>(utf8[i]);
        if ((next & 0xC0) != 0x80) return false;
        c = c << 6 | static_cast<char32_t>(next & 0x3F);
        ++i;
    }
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    return c >= kLeast[more] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

bool printableText(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!codePointAt(utf8, i, c) || c < 0x20 || (c >= 0x7F && c < 0xA0) || invisible(c)) return false;
    }
    return true;
}

bool validUtf8(const std::string& bytes) {
    // The JSON library refuses what is not UTF-8.
    try {
        (void)nlohmann::json(bytes).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

bool beyondAscii(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string shownText(const std::string& text) { return printableText(text) ? text : escapedBytes(text); }
