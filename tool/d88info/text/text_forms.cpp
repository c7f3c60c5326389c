#include "tool/d88info/text/text_forms.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/name_text.h"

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

// The code point at `i` of valid UTF-8, and the index after it.
char32_t codePointAt(const std::string& utf8, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(utf8[i++]);
    const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    auto c = static_cast<char32_t>(more == 0 ? lead : lead & (0x3F >> more));
    for (int k = 0; k < more && i < utf8.size(); ++k) {
        c = c << 6 | static_cast<char32_t>(static_cast<unsigned char>(utf8[i++]) & 0x3F);
    }
    return c;
}

}  // namespace

bool printableText(const std::string& utf8) {
    // Whole characters first (no lead byte may take a control byte after it
    // as its own), by the JSON library's strict check.
    if (!validUtf8(utf8)) return false;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = codePointAt(utf8, i);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || invisible(c)) return false;
    }
    return true;
}

bool validUtf8(const std::string& bytes) {
    // The JSON library reads UTF-8 strictly: what is not UTF-8 comes out of
    // its writer differently where it is replaced and where it is dropped.
    // (No exception is asked for: the page's build catches none.)
    if (!beyondAscii(bytes)) return true;
    const nlohmann::json text(bytes);
    using Errors = nlohmann::json::error_handler_t;
    return text.dump(-1, ' ', false, Errors::replace) == text.dump(-1, ' ', false, Errors::ignore);
}

bool beyondAscii(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string datText(const std::string& bytes) {
    std::string text;
    return !validUtf8(bytes) && shiftJisToUtf8(bytes, text) ? text : bytes;
}

std::string shownText(const std::string& text) { return printableText(text) ? text : escapedBytes(text); }
