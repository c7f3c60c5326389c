#include "tool/d88info/identity/fingerprint.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

// The CRC32 of zlib and gzip, going on over `count` more bytes. Where the
// build has libdeflate (Linux), its own: with the CPU's carry-less multiply
// it takes 0.13 s a GiB against zlib's 0.35. Elsewhere (Windows, the
// browser) zlib's. Both start from 0.
#ifdef D88INFO_LIBDEFLATE_CRC32
#include <libdeflate.h>

namespace {
std::uint32_t crc32On(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
    return libdeflate_crc32(crc, bytes, count);
}
}  // namespace
#else
namespace {
std::uint32_t crc32On(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
    // zlib takes a uInt a call.
    while (count > 0) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(count, UINT_MAX));
        crc = static_cast<std::uint32_t>(crc32(crc, bytes, piece));
        bytes += piece;
        count -= piece;
    }
    return crc;
}
}  // namespace
#endif

RunningFingerprint::RunningFingerprint(unsigned hashes) : hashes_(hashes), crc_(0) {}

void RunningFingerprint::add(const std::uint8_t* bytes, std::size_t count) {
    size_ += count;
    if ((hashes_ & kMd5) != 0) md5_.add(bytes, count);
    if ((hashes_ & kSha1) != 0) sha1_.add(bytes, count);
    if ((hashes_ & kCrc32) != 0) crc_ = crc32On(crc_, bytes, count);
}

Fingerprint RunningFingerprint::now() const {
    Fingerprint f;
    f.hashes = hashes_;
    f.taken = true;
    f.whole = true;
    f.size = size_;
    f.crc32 = crc_;
    if ((hashes_ & kMd5) != 0) f.md5 = md5_.digest();
    if ((hashes_ & kSha1) != 0) f.sha1 = sha1_.digest();
    return f;
}

std::uint32_t crc32Of(std::uint32_t both, std::uint32_t before, std::uint64_t length) {
    // crc32_combine(a, b, n) is a's CRC shifted over n bytes, xored with b's;
    // shifted in steps that a 32-bit z_off_t (Windows) holds.
    uLong shifted = before;
    while (length > 0) {
        const std::uint64_t step = std::min<std::uint64_t>(length, 1u << 30);
        shifted = crc32_combine(shifted, 0, static_cast<z_off_t>(step));
        length -= step;
    }
    return both ^ static_cast<std::uint32_t>(shifted);
}

std::string hexOf(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string hexOf(const std::string& bytes) {
    return hexOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string crcText(std::uint32_t crc) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                  static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
    return hexOf(bytes, sizeof bytes);
}
