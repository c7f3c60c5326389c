/*
 * Works out the report lines that a test expects, straight from the bytes and the Disk it built.
 * One function hashes a byte range, one hashes the disk's contents track by track, and the last
 * splices such lines into an expected block of text.
 */
#include "tests/support/fingerprint_lines.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "tool/d88info/identity/fingerprint.h"

namespace testimage {

std::string fingerprintLine(const char* indent, const Bytes& image, std::size_t from, std::size_t to) {
    // A `to` past the end means up to the end of the image. `from` must not lie beyond the clamped
    // end, or the unsigned length below would wrap.
    to = std::min(to, image.size());
    RunningFingerprint running;
    running.add(image.data() + from, to - from);
    const Fingerprint f = running.now();
    char size[32];
    std::snprintf(size, sizeof size, "%" PRIu64, f.size);
    return std::string(indent) + "fingerprint: " + size + " bytes, CRC32 " + crcText(f.crc32) + ", MD5 " +
           hexOf(f.md5) + ", SHA-1 " + hexOf(f.sha1) + "\n";
}

std::string contentLine(const Disk& disk) {
    std::vector<const Track*> tracks;
    for (const Track& t : disk.tracks) {
        if (!t.records.empty()) tracks.push_back(&t);
    }
    // The digest takes tracks by number, whatever order the test added them in; tracks with equal
    // numbers keep that order.
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track* a, const Track* b) { return a->index < b->index; });
    // Digests are nested: the media type, then for each track its number and the SHA-1 of its
    // records, where each record gives ten bytes of ID and size followed by the SHA-1 of its data.
    // Changing the order or width of any part changes the line.
    Sha1 content;
    content.add(&disk.mediaType, 1);
    long uniform = 0;
    for (const Track* t : tracks) {
        Sha1 records;
        for (const Record& r : t->records) {
            // The size goes in as four bytes, lowest first, whatever the host's byte order: 256
            // bytes give 00 01 00 00.
            const auto size = static_cast<std::uint32_t>(r.data.size());
            const std::uint8_t id[] = {r.c,
                                       r.h,
                                       r.r,
                                       r.n,
                                       r.deleted,
                                       r.status,
                                       static_cast<std::uint8_t>(size),
                                       static_cast<std::uint8_t>(size >> 8),
                                       static_cast<std::uint8_t>(size >> 16),
                                       static_cast<std::uint8_t>(size >> 24)};
            records.add(id, sizeof id);
            Sha1 data;
            data.add(r.data.data(), r.data.size());
            const auto dataDigest = data.digest();
            records.add(dataDigest.data(), dataDigest.size());
            // An empty record has no byte to repeat and is not counted; a record of one byte is.
            if (!r.data.empty() &&
                std::all_of(r.data.begin(), r.data.end(), [&](std::uint8_t b) { return b == r.data[0]; })) {
                ++uniform;
            }
        }
        const auto number = static_cast<std::uint8_t>(t->index);
        content.add(&number, 1);
        const auto digest = records.digest();
        content.add(digest.data(), digest.size());
    }
    return "  content: SHA-1 " + hexOf(content.digest()) + "; " + std::to_string(uniform) + " record" +
           (uniform == 1 ? "" : "s") + " of one repeated byte\n";
}

std::string withLinesAfterTracks(const std::string& block, const std::string& lines) {
    const std::size_t at = block.find("  tracks: ");
    // The marker puts the missing line in the compared text, so the comparison shows why it
    // failed.
    if (at == std::string::npos) return block + "<no tracks line>";
    const std::size_t end = block.find('\n', at);
    return block.substr(0, end + 1) + lines + block.substr(end + 1);
}

}  // namespace testimage
