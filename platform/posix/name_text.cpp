#include "platform/name_text.h"

#include <iconv.h>

#include <clocale>

bool shiftJisToUtf8(const std::string& bytes, std::string& text) {
    iconv_t convert = iconv_open("UTF-8", "CP932");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = bytes;
    char out[256];  // a name field of 17 bytes is at most 51 bytes of UTF-8
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char* outPointer = out;
    std::size_t outLeft = sizeof out;
    const bool converted = iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(convert);
    if (!converted || inLeft != 0) return false;
    text.assign(out, sizeof out - outLeft);
    return true;
}

void takeNamesAsUtf8() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
