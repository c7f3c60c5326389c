// The browser: the C library of the web build converts no name between the
// locale and Unicode, so a name an archive keeps as Unicode alone (a 7z's,
// a cabinet's, a zip's that says UTF-8) comes only as wide characters, and
// is turned into UTF-8 by the browser's own encoder.
#include "platform/archive_name.h"

#include <archive.h>
#include <archive_entry.h>
#include <emscripten.h>

#include <clocale>
#include <cstring>
#include <cwchar>

#include "platform/lha_name_bytes.h"

namespace {

// Writes the UTF-8 of the `count` code points at `points` to `out` (room for
// `room` bytes); returns its length, or -1 where they are no text.
EM_JS(int, encodeCodePoints, (const int* points, int count, char* out, int room), {
    try {
        const text = String.fromCodePoint(... HEAP32.subarray(points >> 2, (points >> 2) + count));
        const utf8 = new TextEncoder().encode(text);
        if (utf8.length > room) return -1;
        HEAPU8.set(utf8, out);
        return utf8.length;
    } catch (e) {
        return -1;
    }
});

static_assert(sizeof(wchar_t) == sizeof(int), "a wide character is one code point");

}  // namespace

// This build's libarchive converts no name by a code page's table: LHA
// names are kept as they are by the locale (ArchiveNameScope).
void keepNameBytes(archive*) {}

// In the C library's own locale a byte past ASCII reads as one character of
// its own (0xDF00 + the byte, or the byte itself), so an LHA name, which
// libarchive turns into wide characters, comes back whole; in the locale of
// UTF-8, names the archive keeps as Unicode come as UTF-8.
ArchiveNameScope::ArchiveNameScope(const unsigned char* first, std::size_t count) {
    const bool lha =
        count >= 7 && first[2] == '-' && first[3] == 'l' && (first[4] == 'h' || first[4] == 'z') && first[6] == '-';
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    const char* wanted = lha ? "C" : "C.UTF-8";
    if (now == nullptr || std::strcmp(now, wanted) == 0) return;
    previous_ = now;
    if (std::setlocale(LC_CTYPE, wanted) == nullptr) previous_.clear();
}

// Each archive inside another goes back to the locale of the one around it.
ArchiveNameScope::~ArchiveNameScope() {
    if (!previous_.empty()) std::setlocale(LC_CTYPE, previous_.c_str());
}

ArchiveName archiveMemberName(archive* a, archive_entry* entry) {
    const wchar_t* wide = archive_entry_pathname_w(entry);
    if (std::string bytes; lhaNameBytes(a, entry, bytes)) return {bytes, false};
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return {utf8, true};
    if (const char* raw = archive_entry_pathname(entry)) return {raw, false};
    if (wide == nullptr) return {};
    const int count = static_cast<int>(std::wcslen(wide));
    std::string text(4 * static_cast<std::size_t>(count) + 1, '\0');
    const int length =
        encodeCodePoints(reinterpret_cast<const int*>(wide), count, text.data(), static_cast<int>(text.size()));
    if (length < 0) return {};
    text.resize(static_cast<std::size_t>(length));
    return {text, true};
}
