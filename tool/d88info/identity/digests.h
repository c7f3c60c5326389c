#ifndef TOOL_D88INFO_IDENTITY_DIGESTS_H
#define TOOL_D88INFO_IDENTITY_DIGESTS_H

#include <array>
#include <cstddef>
#include <cstdint>

// MD5 and SHA-1 of bytes as they come. Where the build has libcrypto (Linux),
// its own: its assembly, with the CPU's SHA instructions, takes 1.72 s a GiB
// for MD5 against nettle's 1.92, 0.68 for SHA-1 against 0.74, and 0.73 for
// SHA-1 of 272-byte records against 0.80. Its low-level calls, not EVP's,
// which spend 0.94 on such records, and would link its providers. Elsewhere
// (Windows, the browser) nettle's.
#ifdef D88INFO_LIBCRYPTO_DIGESTS
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <openssl/sha.h>

class Md5 {
public:
    Md5() { MD5_Init(&ctx_); }
    void add(const std::uint8_t* bytes, std::size_t count) { MD5_Update(&ctx_, bytes, count); }
    // Of the bytes so far; more may follow.
    std::array<std::uint8_t, 16> digest() const {
        MD5_CTX end = ctx_;
        std::array<std::uint8_t, 16> out{};
        MD5_Final(out.data(), &end);
        return out;
    }

private:
    MD5_CTX ctx_;
};

class Sha1 {
public:
    Sha1() { SHA1_Init(&ctx_); }
    void add(const std::uint8_t* bytes, std::size_t count) { SHA1_Update(&ctx_, bytes, count); }
    std::array<std::uint8_t, 20> digest() const {
        SHA_CTX end = ctx_;
        std::array<std::uint8_t, 20> out{};
        SHA1_Final(out.data(), &end);
        return out;
    }

private:
    SHA_CTX ctx_;
};
#else
#include <nettle/md5.h>
#include <nettle/sha1.h>

class Md5 {
public:
    Md5() { md5_init(&ctx_); }
    void add(const std::uint8_t* bytes, std::size_t count) { md5_update(&ctx_, count, bytes); }
    // Of the bytes so far; more may follow.
    std::array<std::uint8_t, 16> digest() const {
        md5_ctx end = ctx_;
        std::array<std::uint8_t, 16> out{};
        md5_digest(&end, out.size(), out.data());
        return out;
    }

private:
    md5_ctx ctx_;
};

class Sha1 {
public:
    Sha1() { sha1_init(&ctx_); }
    void add(const std::uint8_t* bytes, std::size_t count) { sha1_update(&ctx_, count, bytes); }
    std::array<std::uint8_t, 20> digest() const {
        sha1_ctx end = ctx_;
        std::array<std::uint8_t, 20> out{};
        sha1_digest(&end, out.size(), out.data());
        return out;
    }

private:
    sha1_ctx ctx_;
};
#endif

#endif
