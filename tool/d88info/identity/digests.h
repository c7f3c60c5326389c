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

struct Md5Library {
    using Context = MD5_CTX;
    static constexpr std::size_t kSize = 16;
    static void begin(Context& c) { MD5_Init(&c); }
    static void add(Context& c, const std::uint8_t* bytes, std::size_t count) { MD5_Update(&c, bytes, count); }
    static void end(Context& c, std::uint8_t* out) { MD5_Final(out, &c); }
};

struct Sha1Library {
    using Context = SHA_CTX;
    static constexpr std::size_t kSize = 20;
    static void begin(Context& c) { SHA1_Init(&c); }
    static void add(Context& c, const std::uint8_t* bytes, std::size_t count) { SHA1_Update(&c, bytes, count); }
    static void end(Context& c, std::uint8_t* out) { SHA1_Final(out, &c); }
};
#else
#include <nettle/md5.h>
#include <nettle/sha1.h>

struct Md5Library {
    using Context = md5_ctx;
    static constexpr std::size_t kSize = MD5_DIGEST_SIZE;
    static void begin(Context& c) { md5_init(&c); }
    static void add(Context& c, const std::uint8_t* bytes, std::size_t count) { md5_update(&c, count, bytes); }
    static void end(Context& c, std::uint8_t* out) { md5_digest(&c, kSize, out); }
};

struct Sha1Library {
    using Context = sha1_ctx;
    static constexpr std::size_t kSize = SHA1_DIGEST_SIZE;
    static void begin(Context& c) { sha1_init(&c); }
    static void add(Context& c, const std::uint8_t* bytes, std::size_t count) { sha1_update(&c, count, bytes); }
    static void end(Context& c, std::uint8_t* out) { sha1_digest(&c, kSize, out); }
};
#endif

template <typename Library>
class RunningDigest {
public:
    using Bytes = std::array<std::uint8_t, Library::kSize>;

    RunningDigest() { Library::begin(ctx_); }
    void add(const std::uint8_t* bytes, std::size_t count) { Library::add(ctx_, bytes, count); }
    // Of the bytes so far; more may follow.
    Bytes digest() const {
        typename Library::Context end = ctx_;
        Bytes out{};
        Library::end(end, out.data());
        return out;
    }
    // The digest of `count` bytes at once (a record's data).
    static Bytes of(const std::uint8_t* bytes, std::size_t count) {
        Bytes out{};
        into(bytes, count, out.data());
        return out;
    }
    // The same, written at `out`: a digest copied as soon as it is written
    // waits for the library's narrower stores to land.
    static void into(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out) {
        typename Library::Context c;
        Library::begin(c);
        if (count > 0) Library::add(c, bytes, count);
        Library::end(c, out);
    }

private:
    typename Library::Context ctx_;
};

using Md5 = RunningDigest<Md5Library>;
using Sha1 = RunningDigest<Sha1Library>;

#endif
