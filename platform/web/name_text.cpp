// The browser: its own decoder of Shift_JIS (the WHATWG one, which reads code
// page 932 as Windows and glibc do), since the C library of the web build
// knows Shift_JIS but not code page 932's extensions.
#include "platform/name_text.h"

#include <emscripten.h>

#include <clocale>
#include <utility>

namespace {

// Writes the UTF-8 text of `size` Shift_JIS bytes at `bytes` to `out` (room
// for `room` bytes); returns its length, or -1 when they are not Shift_JIS.
EM_JS(int, decodeShiftJis, (const char* bytes, int size, char* out, int room), {
    try {
        const text = new TextDecoder("shift_jis", {fatal : true}).decode(HEAPU8.subarray(bytes, bytes + size));
        const utf8 = new TextEncoder().encode(text);
        if (utf8.length > room) return -1;
        HEAPU8.set(utf8, out);
        return utf8.length;
    } catch (e) {
        return -1;
    }
});

}  // namespace

bool shiftJisToUtf8(const std::string& bytes, std::string& text) {
    // Each byte of Shift_JIS is at most three of UTF-8 (a half-width kana).
    std::string out(3 * bytes.size() + 1, '\0');
    const int length =
        decodeShiftJis(bytes.data(), static_cast<int>(bytes.size()), out.data(), static_cast<int>(out.size()));
    if (length < 0) return false;
    out.resize(static_cast<std::size_t>(length));
    text = std::move(out);
    return true;
}

// The page runs one thread: the locale is the whole program's. Its
// characters UTF-8, libarchive gives names an archive keeps as Unicode (a
// 7z's, a cabinet's, a zip's that says UTF-8) in UTF-8 by its own code.
void takeNamesAsUtf8() {
    static const bool taken = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)taken;
}
