// The fingerprint tap between the reader and its source: whatever order and
// overlap the reader's fetches come in, the file's and each disk's digests
// are those of their bytes taken once, the tap reads only what the reader
// did not, and a fingerprint is taken and whole only where it is.
#include "tool/d88info/identity/fingerprint_tap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/failing_source.h"

namespace {

using Fetch = std::pair<std::uint64_t, std::size_t>;

// The i / 256 term keeps the 256-byte blocks apart: i * 7 alone, cut to eight bits, repeats every
// 256 bytes. Byte 0 is 0, while byte 256 is 1792 + 1, cut to 1. A piece digested at the wrong
// offset thus changes the digest.
testimage::Bytes fileBytes() {
    testimage::Bytes bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return bytes;
}

// The reference digest of the half-open range from..to, fed in one piece without the tap, so that
// the tap's result is compared with something that knows nothing of fetches.
Fingerprint of(const testimage::Bytes& bytes, std::size_t from, std::size_t to) {
    RunningFingerprint running(kAllHashes);
    running.add(bytes.data() + from, to - from);
    return running.now();
}

// Compares the size and the digests only. The flags taken and whole, and the set of hashes, need
// checks of their own.
void expectSame(const Fingerprint& want, const Fingerprint& got) {
    EXPECT_EQ(want.size, got.size);
    EXPECT_EQ(want.crc32, got.crc32);
    EXPECT_EQ(want.md5, got.md5);
    EXPECT_EQ(want.sha1, got.sha1);
}

}  // namespace

TEST(FingerprintTap, EachByteIsDigestedOnceWhateverTheOrderOfTheFetches) {
    const testimage::Bytes bytes = fileBytes();
    const struct {
        const char* what;
        std::vector<Fetch> before, after;  // the reader's fetches before and after the disks are known
    } cases[] = {
        {"in order", {{0, 688}}, {{688, 4000}, {4688, 5312}}},
        {"overlapping: a piece partly digested already", {{0, 700}}, {{600, 300}, {800, 2000}}},
        {"a piece ahead, kept until its turn", {{6000, 500}, {0, 688}}, {{688, 1000}}},
        {"a piece digested whole already", {{0, 3000}}, {{100, 50}}},
        {"nothing but the header", {{0, 688}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A failure point of SIZE_MAX lies past all 10000 bytes, so no read fails in these cases.
        testimage::FailingSource source{&bytes, SIZE_MAX};
        FingerprintTap tap(testimage::failingSource(source));
        std::vector<std::uint8_t> into(bytes.size());
        bool failed = false;
        for (const Fetch& f : c.before) tap.readAt(f.first, into.data(), f.second, failed);
        // The two ranges meet at 4000 with no gap. In the first case the fetch of 4000 bytes at
        // 688 runs to 4688, so a single piece has to be split between both disks.
        tap.begin({{0, 4000}, {4000, 10000}}, kAllHashes);
        for (const Fetch& f : c.after) tap.readAt(f.first, into.data(), f.second, failed);
        // Must be counted before the first call of disk() or file(): entries added to the source's
        // list after this are the tap's own reads.
        const std::size_t readersFetches = source.asked.size();
        expectSame(of(bytes, 0, 4000), tap.disk(0));
        expectSame(of(bytes, 4000, 10000), tap.disk(1));
        const Fingerprint file = tap.file();
        expectSame(of(bytes, 0, 10000), file);
        EXPECT_TRUE(file.taken && file.whole);
        // The tap's own reads cover only what the reader did not fetch, once.
        std::vector<bool> covered(bytes.size(), false);
        // The reader may fetch a byte twice, as 600 to 699 in the second case, so its pieces are
        // only marked. The marking has no bounds check: each case's fetches must end within the
        // 10000 bytes, as 4688 + 5312 does.
        for (std::size_t i = 0; i < readersFetches; ++i) {
            for (std::size_t k = 0; k < source.asked[i].second; ++k) covered[source.asked[i].first + k] = true;
        }
        for (std::size_t i = readersFetches; i < source.asked.size(); ++i) {
            const Fetch& own = source.asked[i];
            // An own read may ask for more than the file holds; the part past the end is not
            // counted.
            for (std::size_t k = 0; k < own.second && own.first + k < bytes.size(); ++k) {
                EXPECT_FALSE(covered[own.first + k]) << "byte " << own.first + k << " read twice";
                // Marking the tap's own bytes too makes a second own read of the same byte fail
                // the test.
                covered[own.first + k] = true;
            }
        }
    }
}

TEST(FingerprintTap, AFingerprintIsTakenAndWholeOnlyWhereItIs) {
    const testimage::Bytes bytes = fileBytes();
    std::vector<std::uint8_t> into(bytes.size());
    bool failed = false;
    {
        SCOPED_TRACE("no hash wanted: nothing is read for it");
        testimage::FailingSource source{&bytes, SIZE_MAX};
        FingerprintTap tap(testimage::failingSource(source));
        tap.readAt(0, into.data(), 688, failed);
        // The third value of a range is that disk's set of hashes, the second argument the file's;
        // both are empty here.
        tap.begin({{0, 10000, 0}}, 0);
        EXPECT_FALSE(tap.file().taken);
        EXPECT_FALSE(tap.disk(0).taken);
        // The one read is the reader's 688 bytes above; asking for the fingerprints added none.
        EXPECT_EQ(1, source.reads);
    }
    {
        SCOPED_TRACE("each disk with the hashes its own size needs, the file with none");
        testimage::FailingSource source{&bytes, SIZE_MAX};
        FingerprintTap tap(testimage::failingSource(source));
        // Nothing was fetched beforehand, so the tap has to read all the bytes for these digests
        // itself.
        tap.begin({{0, 4000, kSha1}, {4000, 10000, kCrc32}}, 0);
        const Fingerprint first = tap.disk(0), second = tap.disk(1);
        EXPECT_EQ(kSha1, first.hashes);
        EXPECT_EQ(of(bytes, 0, 4000).sha1, first.sha1);
        EXPECT_EQ(kCrc32, second.hashes);
        EXPECT_EQ(of(bytes, 4000, 10000).crc32, second.crc32);
        EXPECT_EQ(0u, tap.file().hashes);
    }
    {
        SCOPED_TRACE("a read error met only while fingerprinting");
        // Reads fail from byte 8000 on: the first disk ends at 4000, before it, while the second
        // disk and the file run across it.
        testimage::FailingSource source{&bytes, 8000};
        FingerprintTap tap(testimage::failingSource(source));
        tap.readAt(0, into.data(), 688, failed);
        tap.begin({{0, 4000}, {4000, 10000}}, kAllHashes);
        EXPECT_TRUE(tap.disk(0).taken);
        EXPECT_FALSE(tap.disk(1).taken);
        EXPECT_FALSE(tap.file().taken);
        // The reader fetched only bytes 0 to 687, far from 8000, so this error comes from the
        // tap's own reading.
        EXPECT_EQ(EIO, tap.readError());
    }
    {
        SCOPED_TRACE("the file ends inside its last disk");
        testimage::FailingSource source{&bytes, SIZE_MAX};
        FingerprintTap tap(testimage::failingSource(source));
        // The second range claims to end at 12000, but the bytes end at 10000, which leaves 10000
        // - 4000 = 6000 to digest.
        tap.begin({{0, 4000}, {4000, 12000}}, kAllHashes);
        const Fingerprint cut = tap.disk(1);
        // Running out of bytes is not a read error: the fingerprint is still taken, and its size
        // counts the bytes present.
        EXPECT_TRUE(cut.taken);
        EXPECT_EQ(6000u, cut.size);
        const Fingerprint file = tap.file();
        EXPECT_TRUE(file.taken && file.whole);
        expectSame(of(bytes, 0, 10000), file);
    }
}

// The digests against the published vectors (RFC 1321, FIPS 180), whichever
// library the build takes them from; a digest taken on the way ends nothing.
TEST(Digests, AgreeWithThePublishedVectorsAndGoOnAfterADigest) {
    const struct {
        std::string bytes;
        const char* md5;
        const char* sha1;
        const char* crc32;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "00000000"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "352441c2"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "171a3f5f"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "dc25bfbc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 8));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        // Three bytes split into 1 and 2, and the empty input into two adds of length 0. For the
        // million letters, 500000 leaves 32 over a multiple of 64, so the split falls inside a
        // hash block.
        const std::size_t half = c.bytes.size() / 2;
        Md5 md5;
        Sha1 sha1;
        md5.add(bytes, half);
        sha1.add(bytes, half);
        // Taken half-way, then the rest added.
        (void)md5.digest();
        (void)sha1.digest();
        md5.add(bytes + half, c.bytes.size() - half);
        sha1.add(bytes + half, c.bytes.size() - half);
        EXPECT_EQ(c.md5, hexOf(md5.digest()));
        EXPECT_EQ(c.sha1, hexOf(sha1.digest()));
        EXPECT_EQ(c.sha1, hexOf(Sha1::of(bytes, c.bytes.size())));
        RunningFingerprint whole;
        whole.add(bytes, half);
        // Both ways of asking for the running CRC must agree half-way, and neither may disturb the
        // state, since the second half is added to the same object.
        EXPECT_EQ(crcText(whole.now().crc32), crcText(whole.crc32Now()));
        whole.add(bytes + half, c.bytes.size() - half);
        const Fingerprint f = whole.now();
        EXPECT_EQ(c.md5, hexOf(f.md5));
        EXPECT_EQ(c.sha1, hexOf(f.sha1));
        EXPECT_EQ(c.crc32, crcText(f.crc32));
    }
}
