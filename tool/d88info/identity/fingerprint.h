#ifndef TOOL_D88INFO_IDENTITY_FINGERPRINT_H
#define TOOL_D88INFO_IDENTITY_FINGERPRINT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tool/d88info/identity/digests.h"

// Which hashes a fingerprint holds.
constexpr unsigned kCrc32 = 1, kMd5 = 2, kSha1 = 4, kAllHashes = kCrc32 | kMd5 | kSha1;

// What DATs and software lists name a file by: its size, CRC32, MD5 and
// SHA-1, from zlib (or libdeflate) and the digests of digests.h.
struct Fingerprint {
    unsigned hashes = 0;     // those taken (kCrc32...)
    bool taken = false;      // false where a read failed before the bytes ended
    bool whole = false;      // every byte it should cover (not cut at the read limit)
    std::uint64_t size = 0;  // bytes covered
    std::uint32_t crc32 = 0;
    std::array<std::uint8_t, 16> md5{};
    std::array<std::uint8_t, 20> sha1{};
};

// The digests of a stretch of bytes as they come: those of `hashes` only.
class RunningFingerprint {
public:
    explicit RunningFingerprint(unsigned hashes = kAllHashes);
    void add(const std::uint8_t* bytes, std::size_t count);
    std::uint64_t size() const { return size_; }
    // The CRC32 of the bytes so far, where it is taken.
    std::uint32_t crc32Now() const { return crc_; }
    // Of the bytes so far; more may follow.
    Fingerprint now() const;

private:
    unsigned hashes_;
    std::uint64_t size_ = 0;
    std::uint32_t crc_;
    Md5 md5_;
    Sha1 sha1_;
};

// The CRC32 of the `length` bytes that follow a stretch whose CRC32 is
// `before`, from that of both together (`both`): a CRC is linear, so a
// stretch inside the file needs no pass of its own.
std::uint32_t crc32Of(std::uint32_t both, std::uint32_t before, std::uint64_t length);

// Lowercase hexadecimal, as DATs write digests.
std::string hexOf(const std::uint8_t* bytes, std::size_t count);
std::string hexOf(const std::string& bytes);
template <std::size_t N>
std::string hexOf(const std::array<std::uint8_t, N>& bytes) {
    return hexOf(bytes.data(), N);
}
std::string crcText(std::uint32_t crc);

#endif
