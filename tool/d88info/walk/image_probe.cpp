/*
 * Recognizes a disk image in two independent ways: by the ending of its name, or by header fields
 * that are plausible together. The header test reads at fixed offsets, so it checks the length
 * before anything else, and one implausible field is enough to refuse.
 */
#include "tool/d88info/walk/image_probe.h"

#include <cstring>

#include "d88/d88_layout.h"
#include "d88/d88_limits.h"
#include "d88/d88_meanings.h"
#include "tool/common/recognition.h"

namespace {

constexpr const char* kImageSuffixes[] = {".d88", ".d77", ".d68", ".88d", ".98d", ".d98", ".d8u"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the name is folded, so `suffix` must be in lower case.
bool endsWithFolded(const std::string& name, const char* suffix) {
    std::size_t length = 0;
    while (suffix[length] != '\0') ++length;
    // Without this the index below would wrap for a name shorter than the suffix.
    if (name.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (lower(name[name.size() - length + i]) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

bool hasImageName(const std::string& name) {
    for (const char* suffix : kImageSuffixes) {
        if (endsWithFolded(name, suffix)) return true;
    }
    return false;
}

bool looksLikeDiskHeader(const std::uint8_t* bytes, std::size_t count) {
    if (count < static_cast<std::size_t>(kDiskHeaderSize)) return false;
    const std::uint32_t size = DiskHeader::diskSize(bytes);
    if (size < static_cast<std::uint32_t>(kDiskHeaderSize) || size >= kPositionLimit) return false;
    const std::uint8_t protect = bytes[DiskHeader::kWriteProtectOffset];
    if (protect != 0x00 && protect != 0x10) return false;
    // A media type the reader knows by name.
    if (std::strcmp(mediaName(bytes[DiskHeader::kMediaTypeOffset]), kUnknownMedia) == 0) return false;
    // Older tools wrote a table of 160 entries, whose first track starts at
    // 0x2A0.
    constexpr std::uint32_t kShortTable = DiskHeader::kTrackTableOffset + 4 * 160;
    std::uint32_t first = UINT32_MAX;
    const int entries = trackTableEntries(bytes, first);
    // Only the number of entries is wanted from the call above; the loop finds the lowest offset
    // itself.
    first = UINT32_MAX;
    for (int track = 0; track < entries; ++track) {
        const std::uint32_t offset = DiskHeader::trackOffset(bytes, track);
        // An offset of 0 is an absent track and must not become the lowest.
        if (offset == 0) continue;
        if (offset > size) return false;
        if (offset < first) first = offset;
    }
    // With no track at all, `first` is still UINT32_MAX and fails the upper bound. Offsets from
    // 672 to 4767 pass.
    return first >= kShortTable && first < kShortTable + 4096;
}
