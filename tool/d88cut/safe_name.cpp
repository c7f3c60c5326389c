/*
 * Makes names fit to stand in a folder: safeFileName repairs one name by itself, and
 * FolderNames::take keeps names apart by remembering, folded, those it has returned. Repair can
 * make two names equal (A:B and A?B both give A_B), which take then tells apart.
 */
#include "tool/d88cut/safe_name.h"

#include <cstring>

namespace {

constexpr std::size_t kMaxNameBytes = 255;

std::string folded(const std::string& name) {
    std::string out = name;
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return out;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, alone or before an extension.
bool reservedOnWindows(const std::string& name) {
    // Up to the first dot, so con.tar.gz counts as CON.
    const std::string stem = folded(name.substr(0, name.find('.')));
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* reserved : kNames) {
        if (stem == reserved) return true;
    }
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

}  // namespace

std::string safeFileName(const std::string& name) {
    std::string out;
    for (const char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        out += b < 0x20 || b == 0x7F || std::strchr("/\\<>:\"|?*", ch) != nullptr ? '_' : ch;
    }
    if (out.size() > kMaxNameBytes) {
        // Steps back to the first byte of a UTF-8 character: with one at bytes 254 to 256, 254
        // bytes stay. Cut before the trailing dots are replaced, as it can bare one.
        std::size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    // Windows drops trailing dots and spaces: two names would meet.
    for (std::size_t i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i) out[i - 1] = '_';
    if (out.empty()) out = "_";
    if (reservedOnWindows(out)) out = "_" + out;
    return out;
}

std::string FolderNames::take(const std::string& wanted, bool& clashed) {
    clashed = given_.count(folded(wanted)) != 0;
    // NAME~2.EXT: the number before the extension, as DOS makes short names.
    const std::size_t dot = wanted.find_last_of('.');
    // A leading dot starts no extension: a second .X becomes .X~2.
    const std::size_t stem = dot == std::string::npos || dot == 0 ? wanted.size() : dot;
    std::string name = wanted;
    for (int n = 2; given_.count(folded(name)) != 0; ++n) {
        name = wanted.substr(0, stem) + "~" + std::to_string(n) + wanted.substr(stem);
    }
    // Numbered names count as given too: a later A~2.TXT becomes A~2~2.TXT.
    given_.insert(folded(name));
    return name;
}
