#include "platform/name_text.h"

#include <iconv.h>
#include <locale.h>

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

// For the calling thread alone (each that reads archives), from its first
// archive on: no other thread's locale changes under it, and a run that
// meets no archive never loads the locale. One locale object serves every
// thread (it never changes once made).
void takeNamesAsUtf8() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    thread_local bool taken = false;
    if (taken) return;
    taken = true;
    if (utf8 != static_cast<locale_t>(nullptr)) uselocale(utf8);
}
