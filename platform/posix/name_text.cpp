#include "platform/name_text.h"

#include <iconv.h>

#include <clocale>
#include <utility>

bool shiftJisToUtf8(const std::string& bytes, std::string& text) {
    iconv_t convert = iconv_open("UTF-8", "CP932");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = bytes;
    // Each byte of Shift_JIS is at most three of UTF-8 (a half-width kana).
    std::string out(3 * bytes.size(), '\0');
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char* outPointer = out.data();
    std::size_t outLeft = out.size();
    const bool converted = iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(convert);
    if (!converted || inLeft != 0) return false;
    out.resize(out.size() - outLeft);
    text = std::move(out);
    return true;
}

void takeNamesAsUtf8() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
