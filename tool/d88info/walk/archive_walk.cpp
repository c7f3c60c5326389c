#include "tool/d88info/walk/archive_walk.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "d88/byte_source.h"
#include "d88/d88_layout.h"
#include "d88/d88_limits.h"
#include "platform/archive_name.h"
#include "platform/name_text.h"
#include "platform/platform_file.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/text/text_forms.h"
#include "tool/d88info/walk/gzip_check.h"
#include "tool/d88info/walk/image_probe.h"
#include "tool/d88info/walk/member_need.h"

#ifdef D88INFO_THREADS
#include "tool/d88info/ordered_pool.h"
#endif

namespace {

// The end record of a zip (22 bytes) and the longest comment it may carry.
constexpr std::uint64_t kLargestEmptyZip = 22 + 65535;

// What an archive is read from, through the reader's own sources: a file on
// disk (opened by its UTF-8 name on every system), or the gathered bytes of
// a member.
// Its bytes, as libarchive reads them in order, pass through a check of
// gzip's trailers (where it is a gzip stream).
struct Input {
    ByteSource* bytes;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(65536);
    std::unique_ptr<GzipCheck> gzip = std::make_unique<GzipCheck>();
    std::uint64_t checkedTo = 0;  // the check has taken the bytes before this
    bool checking = true;         // false once a read skipped or went back
};

la_ssize_t readInput(archive* self, void* data, const void** buffer) {
    auto* n = static_cast<Input*>(data);
    bool failed = false;
    const std::size_t got = n->bytes->readAt(n->position, n->block.data(), n->block.size(), failed);
    if (failed) {
        archive_set_error(self, EIO, "%s", std::strerror(errno));
        return -1;
    }
    if (n->checking && n->position == n->checkedTo) {
        n->gzip->take(n->block.data(), got);
        n->checkedTo += got;
    } else {
        n->checking = false;
    }
    n->position += got;
    *buffer = n->block.data();
    return static_cast<la_ssize_t>(got);
}

la_int64_t seekInput(archive*, void* data, la_int64_t offset, int whence) {
    auto* n = static_cast<Input*>(data);
    const auto size = static_cast<la_int64_t>(n->size);
    const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(n->position) : size;
    const la_int64_t to = base + offset;
    if (to < 0) return ARCHIVE_FATAL;
    n->position = static_cast<std::uint64_t>(std::min(to, size));
    return static_cast<la_int64_t>(n->position);
}

// Opens `a` over `source` (which outlives it), as every reader here reads.
bool openOver(archive* a, Input& source) {
    archive_read_set_read_callback(a, readInput);
    archive_read_set_seek_callback(a, seekInput);
    archive_read_set_callback_data(a, &source);
    return archive_read_open1(a) == ARCHIVE_OK;
}

// The compressors a file may be compressed whole with, by their first bytes.
// libarchive reads some with its own code and, for the others, would start a
// program of that name from PATH: a file being checked never starts a program,
// so only those this build reads itself are enabled, and a file compressed
// with another is said as such.
struct Compressor {
    const char* name;
    int (*enable)(archive*);
    const char* magic;
    std::size_t magicLength;
};
const Compressor kCompressors[] = {
    {"gzip", archive_read_support_filter_gzip, "\x1F\x8B", 2},
    {"bzip2", archive_read_support_filter_bzip2, "BZh", 3},
    {"xz", archive_read_support_filter_xz,
     "\xFD"
     "7zXZ\x00",
     6},
    {"lzma", archive_read_support_filter_lzma, "\x5D\x00\x00", 3},
    {"lzip", archive_read_support_filter_lzip, "LZIP", 4},
    {"compress", archive_read_support_filter_compress, "\x1F\x9D", 2},
    {"zstd", archive_read_support_filter_zstd, "\x28\xB5\x2F\xFD", 4},
    {"lz4", archive_read_support_filter_lz4, "\x04\x22\x4D\x18", 4},
    {"lzop", archive_read_support_filter_lzop, "\x89LZO\x00\x0D\x0A\x1A\x0A", 9},
    {"lrzip", archive_read_support_filter_lrzip, "LRZI", 4},
    {"grzip", archive_read_support_filter_grzip, "GRZipII\x00\x02\x04:)", 12},
    {"uuencode", archive_read_support_filter_uu, nullptr, 0},
    {"rpm", archive_read_support_filter_rpm, nullptr, 0},
};
constexpr std::size_t kCompressorCount = sizeof kCompressors / sizeof kCompressors[0];

// Which compressors libarchive reads with its own code in this build: those
// it enables without a warning (a warning says it would run a program).
const std::vector<bool>& builtInCompressors() {
    static const std::vector<bool> builtIn = [] {
        std::vector<bool> own(kCompressorCount, false);
        for (std::size_t i = 0; i < kCompressorCount; ++i) {
            archive* trial = archive_read_new();
            if (trial == nullptr) continue;
            own[i] = kCompressors[i].enable(trial) == ARCHIVE_OK;
            archive_read_free(trial);
        }
        return own;
    }();
    return builtIn;
}

// Archive formats this build does not read, by their first bytes: said as
// such, never taken for an image. libarchive's readers of xar, WARC and ar
// give back bytes its own writers never put in (padding, records cut short),
// and mtree, a text format, would take plain text for an archive.
struct ArchiveKind {
    const char* name;
    const char* magic;
    std::size_t magicLength;
};
const ArchiveKind kUnreadKinds[] = {
    {"xar", "xar!", 4},
    {"WARC", "WARC/", 5},
    {"ar", "!<arch>\n", 8},
    {"mtree", "#mtree", 6},
};

// Every archive format that a collection may hold, and the compressors this
// build reads itself; the raw format takes a file compressed whole.
archive* newReader() {
    takeNamesAsUtf8();
    const std::vector<bool>& builtIn = builtInCompressors();
    archive* a = archive_read_new();
    if (a == nullptr) return nullptr;
    for (std::size_t i = 0; i < kCompressorCount; ++i) {
        if (builtIn[i]) kCompressors[i].enable(a);
    }
    archive_read_support_format_7zip(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_zip(a);
    archive_read_support_format_raw(a);
    return a;
}

// A zip read as it lies, member after member, as unzip does where the
// central directory's places are wrong (libarchive's zip reader then finds no
// member at all, and says nothing).
archive* newZipInOrderReader() {
    archive* a = archive_read_new();
    if (a == nullptr) return nullptr;
    archive_read_support_format_zip_streamable(a);
    return a;
}

// Why `a` failed, in libarchive's words; some of its readers fail without
// any (a RAR cut inside a header, an LHA name it cannot convert), and a
// reason is never empty.
std::string reasonOf(archive* a) {
    const char* reason = a != nullptr ? archive_error_string(a) : nullptr;
    return reason != nullptr && *reason != '\0' ? reason : "cut short, damaged, or of a kind this build does not read";
}

bool isZip(archive* a) { return (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP; }

// What the first bytes `b` begin where this build does not read it: "compressed
// with NAME" or "an archive of NAME", not read by this build; or "".
std::string unreadKind(const std::uint8_t* b, std::size_t n) {
    const std::vector<bool>& builtIn = builtInCompressors();
    for (std::size_t i = 0; i < kCompressorCount; ++i) {
        const Compressor& c = kCompressors[i];
        if (!builtIn[i] && c.magic != nullptr && n >= c.magicLength && std::memcmp(b, c.magic, c.magicLength) == 0) {
            return std::string("compressed with ") + c.name + ", not read by this build";
        }
    }
    for (const ArchiveKind& kind : kUnreadKinds) {
        if (n >= kind.magicLength && std::memcmp(b, kind.magic, kind.magicLength) == 0) {
            return std::string("an archive of ") + kind.name + ", not read by this build";
        }
    }
    return "";
}

// A program for MS-DOS or Windows: an archive that unpacks itself (a zip,
// LHA, RAR, 7z or cabinet behind its code) is one, found by libarchive past
// the program; any other is no archive, and is never said to be one that
// cannot be read.
bool beginsAsProgram(const std::uint8_t* b, std::size_t n) { return n >= 2 && b[0] == 'M' && b[1] == 'Z'; }

// An LHA archive: its method ("-lh5-", "-lz4-") after the header's size and sum.
bool beginsAsLha(const std::uint8_t* b, std::size_t n) {
    return n >= 7 && b[2] == '-' && b[3] == 'l' && (b[4] == 'h' || b[4] == 'z') && b[6] == '-';
}

// Whether the first bytes of a member begin an archive or a compressed file of
// a format the walk reads (an ISO 9660 image says so only at 32 KiB: by its
// name). Only such a member is gathered to be opened; any other is skipped
// after its first bytes, never read whole.
bool looksLikeArchive(const std::string& name, const std::uint8_t* b, std::size_t n) {
    const auto starts = [b, n](std::size_t at, const char* magic, std::size_t length) {
        return n >= at + length && std::memcmp(b + at, magic, length) == 0;
    };
    const std::size_t dot = name.find_last_of('.');
    std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
    for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return starts(0, "PK\x03\x04", 4) || starts(0, "PK\x05\x06", 4) || starts(0, "7z\xBC\xAF\x27\x1C", 6) ||
           starts(0, "\x1F\x8B", 2) || starts(0, "BZh", 3) ||
           starts(0,
                  "\xFD"
                  "7zXZ\x00",
                  6) ||
           starts(0, "\x5D\x00\x00", 3) || starts(0, "\x28\xB5\x2F\xFD", 4) || starts(0, "\x04\x22\x4D\x18", 4) ||
           starts(0, "Rar!\x1A\x07", 6) || starts(0, "MSCF", 4) || starts(2, "-lh", 3) || starts(2, "-lz", 3) ||
           starts(257, "ustar", 5) || starts(0, "070707", 6) || starts(0, "070701", 6) || starts(0, "070702", 6) ||
           starts(0, "\xC7\x71", 2) || starts(0, "\x71\xC7", 2) || suffix == ".iso" || starts(0, "LZIP", 4) ||
           starts(0, "\x1F\x9D", 2) || starts(0, "\x02\x21\x4C\x18", 4) ||
           (n >= 4 && (b[0] & 0xF0) == 0x50 && std::memcmp(b + 1, "\x2A\x4D\x18", 3) == 0) || beginsAsProgram(b, n);
}

// Whether only the name (an .iso) makes `b` look like an archive: its first
// bytes do not.
bool hasArchiveSuffixOnly(const std::string& name, const std::uint8_t* b, std::size_t n) {
    return looksLikeArchive(name, b, n) && !looksLikeArchive("", b, n);
}

// A file compressed whole: the raw format behind at least one filter.
bool isCompressedFile(archive* a) { return archive_format(a) == ARCHIVE_FORMAT_RAW; }

// A member that holds a file's bytes (not a folder, a link or a device); the
// one member of a file compressed whole says no type.
bool isFile(archive* a, archive_entry* entry) {
    return archive_entry_filetype(entry) == AE_IFREG || isCompressedFile(a);
}

bool isArchive(archive* a) {
    return archive_format(a) != ARCHIVE_FORMAT_RAW || archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
}

// The name of what a file compressed whole holds: its own without the
// compressor's suffix ("GAME.D88.gz" holds "GAME.D88").
std::string uncompressedName(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".data";
    return name.substr(slash == std::string::npos ? 0 : slash + 1, dot - (slash == std::string::npos ? 0 : slash + 1));
}

// A member's name: UTF-8 where the archive says so, else its bytes, read as
// CP932 where they are not UTF-8 (Japanese Windows stores zip names so, and
// LHA names are).
// libarchive takes every '\\' of an LHA name (and, on Windows, of a zip
// name without '/') for a separator and gives it as '/', so a Shift_JIS
// character whose second byte is 0x5C ("ソ" is 83 5C) comes split. A lead
// byte before '/', in a name that is neither UTF-8 nor Shift_JIS as it came,
// shows it was done: then every '/' was a '\\'.
std::string undoSeparatorRewrite(const std::string& bytes) {
    std::string text;
    if (validUtf8(bytes) || shiftJisToUtf8(bytes, text)) return bytes;
    bool split = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
            split = split || bytes[i + 1] == '/';
            ++i;
        }
    }
    if (!split) return bytes;
    std::string restored = bytes;
    std::replace(restored.begin(), restored.end(), '/', '\\');
    return shiftJisToUtf8(restored, text) ? restored : bytes;
}

SourcePart memberName(archive* a, archive_entry* entry) {
    const ArchiveName name = archiveMemberName(a, entry);
    return sourcePart(name.declaredUtf8 ? name.bytes : undoSeparatorRewrite(name.bytes), !name.declaredUtf8);
}

// The entries of the archive at `input` (`size` bytes), listed without the
// bytes of any member (which a 7z then need not decode), up to `most`:
// how many, and whether the list came to its end there. `look` is shown the
// open reader before it is freed, and says what the caller wants of it.
template <typename Look>
auto listEntries(ByteSource& input, std::uint64_t size, long most, Look look) {
    archive* a = newReader();
    Input source{&input, size};
    long entries = 0;
    bool ended = false;
    if (a != nullptr && openOver(a, source)) {
        archive_entry* e = nullptr;
        int status = ARCHIVE_OK;
        while (entries < most && ((status = archive_read_next_header(a, &e)) == ARCHIVE_OK || status == ARCHIVE_WARN)) {
            ++entries;
        }
        ended = status == ARCHIVE_EOF;
    }
    const auto seen = look(a, entries, ended);
    if (a != nullptr) archive_read_free(a);
    return seen;
}

// How many entries the archive at `input` lists; -1 where even that fails.
long entriesListed(ByteSource& input, std::uint64_t size) {
    return listEntries(input, size, kMaxArchiveEntries + 1,
                       [](archive*, long entries, bool ended) { return ended ? entries : -1L; });
}

class ArchiveWalk {
public:
    explicit ArchiveWalk(FoundSink& sink) : sink_(sink) {}

    // The members of the open archive `a` (read from `input`, `size` bytes;
    // its first member already taken), found inside `chain`, at `depth` (1 for
    // an archive on disk); false where the sink ended the walk.
    bool members(archive* a, ByteSource& input, std::uint64_t size, const SourceChain& chain, int depth) {
        archive_entry* e = nullptr;
        long entries = 1;
        for (;;) {
            const int status = archive_read_next_header(a, &e);
            if (status == ARCHIVE_EOF) return streamWhole(chain);
            if (status < ARCHIVE_WARN) {
                // A 7z cannot pass over an encrypted member's bytes once it
                // has decoded others; where that member was the last, nothing
                // more is lost than that member, already said.
                if (lastEncrypted_ && entriesListed(input, size) == entries) return true;
                return unreadableArchive(chain, "unreadable archive: " + reasonOf(a));
            }
            if (++entries > kMaxArchiveEntries) {
                return unreadableArchive(chain, "more than 1,000,000 entries: the rest is not read");
            }
            bool goOn = true;
            if (!entry(a, e, chain, depth, goOn)) return goOn;
        }
    }

    // The archive `a` reads from `input` (`size` bytes), found inside
    // `chain` at `depth`, and frees `a`; false where it is no archive.
    // `goOn` false where the sink ended the walk.
    // Where it is no archive, `failure` (where given) says libarchive's reason.
    bool walk(archive* a, ByteSource& input, std::uint64_t size, const SourceChain& chain, int depth, bool& goOn,
              std::string* failure = nullptr, bool inOrder = false) {
        Input source{&input, size};
        std::uint8_t lead[8] = {};
        bool unread = false;
        const std::size_t leadCount = input.readAt(0, lead, sizeof lead, unread);
        const ArchiveNameScope names(lead, leadCount);
        // Only an LHA (or a program that may hold one) is read with the
        // converter that keeps its names' bytes: it is the system's, and no
        // other archive needs one made for it.
        if (beginsAsLha(lead, leadCount) || beginsAsProgram(lead, leadCount)) keepNameBytes(a);
        Input* const outer = input_;
        input_ = &source;
        const long outerEntries = entriesMet_;
        entriesMet_ = 0;
        bool walked = false;
        if (openOver(a, source)) {
            archive_entry* first = nullptr;
            const int status = archive_read_next_header(a, &first);
            if ((status == ARCHIVE_OK || status == ARCHIVE_WARN) && isArchive(a)) {
                walked = true;
                // Its first member, then the rest; a file compressed whole
                // holds that one.
                goOn = true;
                if (entry(a, first, chain, depth, goOn) && !isCompressedFile(a)) {
                    goOn = members(a, input, size, chain, depth);
                }
            } else if (status == ARCHIVE_EOF && isArchive(a)) {
                walked = true;  // an archive with nothing in it
                if (isZip(a) && !inOrder && archive_filter_count(a) == 1) {
                    archive_read_free(a);
                    input_ = outer;
                    entriesMet_ = outerEntries;
                    goOn = zipInOrder(input, size, chain, depth);
                    return true;
                }
                goOn = streamWhole(chain);
            }
        }
        if (!walked && failure != nullptr) *failure = reasonOf(a);
        // A format libarchive took the bytes for, and then could not read
        // (a zip whose first header is spoiled): an archive all the same.
        identified_ =
            !walked && archive_format(a) != 0 && (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_RAW;
        archive_read_free(a);
        input_ = outer;
        entriesMet_ = outerEntries;
        return walked;
    }

    // Entry `index` (from 0) of an open archive found inside `chain` at
    // depth 1, as members() takes it; false where the archive can be read
    // no further (`goOn` false where the sink ended the walk).
    bool topEntry(archive* a, archive_entry* e, const SourceChain& chain, bool& goOn, long index) {
        entriesMet_ = index;  // the entries before it, which other readers take
        return entry(a, e, chain, 1, goOn);
    }

    // A zip whose central directory showed no member: an empty one, or one
    // whose directory is wrong. Its members are read in the order they lie,
    // as unzip reads them, and a wrong directory is said, since a member the
    // in-order reading cannot reach (one after the directory) is missed.
    // False where the sink ended the walk.
    bool zipInOrder(ByteSource& input, std::uint64_t size, const SourceChain& chain, int depth) {
        archive* a = newZipInOrderReader();
        if (a == nullptr) return unreadable(chain, "out of memory");
        const long before = files_;
        bool goOn = true;
        if (!walk(a, input, size, chain, depth, goOn, nullptr, true)) goOn = true;
        if (!goOn) return false;
        const long found = files_ - before;
        if (found > 0) {
            return unreadableArchive(chain,
                                     "zip whose central directory is wrong: read in the order its members lie (" +
                                         std::to_string(found) + " found), missing any after the directory");
        }
        // An empty zip is its last record and a comment of at most 64 KiB.
        if (size > kLargestEmptyZip) return unreadableArchive(chain, "zip whose central directory leads to no member");
        return true;
    }

    // Whether the stream of the archive at `chain`, read to its end, held
    // what its own check says; where it did not, that is said (false where
    // the sink then ended the walk).
    bool streamWhole(const SourceChain& chain) {
        if (input_ == nullptr || input_->gzip->damage().empty()) return true;
        return unreadableArchive(chain, "unreadable archive: " + input_->gzip->damage());
    }

    // Whether the last walk that found no archive had its bytes taken for
    // one of a format libarchive reads.
    bool identified() const { return identified_; }

    // Says `chain` cannot be read, and why; false where the sink ended the
    // walk.
    bool unreadable(const SourceChain& chain, const char* reason, bool archive = false) {
        Found found;
        found.kind = Found::Kind::Unreadable;
        found.archive = archive;
        found.source = chain;
        found.reason = reason != nullptr ? reason : "cannot be read";
        return sink_.found(std::move(found));
    }
    bool unreadable(const SourceChain& chain, const std::string& reason) { return unreadable(chain, reason.c_str()); }
    // The same, where what cannot be read is the archive at `chain` itself
    // (counted apart from images).
    bool unreadableArchive(const SourceChain& chain, const std::string& reason) {
        return unreadable(chain, reason.c_str(), true);
    }

private:
    // One entry of the archive: a member that holds a file, or nothing to
    // look at; false where the archive can be read no further (`goOn` false
    // where the sink ended the walk).
    bool entry(archive* a, archive_entry* e, const SourceChain& chain, int depth, bool& goOn) {
        if (archive_entry_filetype(e) == AE_IFDIR) return true;
        SourceChain inner = chain;
        inner.push_back(isCompressedFile(a) ? sourcePart(uncompressedName(chain.back().bytes), true)
                                            : memberName(a, e));
        ++entriesMet_;
        // A name that is empty, or that libarchive could not read (a zip
        // that says its names are UTF-8 where they are not gives none): the
        // member is named by its place, and checked for what it holds.
        const bool nameless = inner.back().bytes.empty();
        if (nameless)
            inner.back() = sourcePart("<member " + std::to_string(entriesMet_) + ": its name cannot be read>", false);
        // A link (symbolic, or hard: the bytes of another member), a device
        // or a FIFO holds no bytes of its own: skipped, and counted so.
        if (!isFile(a, e) || archive_entry_hardlink(e) != nullptr) {
            goOn = skipped(inner);
            return goOn;
        }
        ++files_;
        lastEncrypted_ = archive_entry_is_encrypted(e) != 0;
        if (lastEncrypted_) {
            goOn = unreadable(inner, "encrypted: not read");
            return goOn;
        }
        const std::uint64_t declared = archive_entry_size_is_set(e) != 0 && archive_entry_size(e) >= 0
                                           ? static_cast<std::uint64_t>(archive_entry_size(e))
                                           : MemberNeed::kUnknown;
        return member(a, inner, depth, declared, goOn, nameless);
    }

    // One member; false where the archive can be read no further (`goOn`
    // false where the sink ended the walk).
    // `nameless`: its name says nothing of what it holds.
    bool member(archive* a, const SourceChain& chain, int depth, std::uint64_t declared, bool& goOn,
                bool nameless = false) {
        std::uint8_t head[kDiskHeaderSize];
        std::size_t taken = 0;
        while (taken < sizeof head) {
            const la_ssize_t got = archive_read_data(a, head + taken, sizeof head - taken);
            if (got < 0) {
                goOn = unreadable(chain, reasonOf(a));
                return goOn && got != ARCHIVE_FATAL;
            }
            if (got == 0) break;
            taken += static_cast<std::size_t>(got);
        }
        if (hasImageName(chain.back().bytes) || looksLikeDiskHeader(head, taken) ||
            (nameless && !looksLikeArchive("", head, taken) && unreadKind(head, taken).empty())) {
            return image(a, chain, head, taken, declared, goOn);
        }
        if (const std::string unread = unreadKind(head, taken); !unread.empty()) {
            goOn = unreadableArchive(chain, unread);
            return goOn;
        }
        if (depth >= kMaxArchiveDepth && looksLikeArchive("", head, taken)) {
            goOn = unreadableArchive(chain, "an archive inside 4 others: nested deeper than the walk goes, not read");
            return goOn;
        }
        if (depth < kMaxArchiveDepth && looksLikeArchive(chain.back().bytes, head, taken)) {
            // Gathered first (in memory up to kNestedMemory, past that in a
            // temporary file): some formats (7-Zip, and zip where its central
            // directory is to be trusted) need to seek.
            MemberBytes bytes(kNestedMemory);
            const Gathered gathered = gather(a, chain, head, taken, bytes, goOn);
            if (gathered != Gathered::Whole) return goOn && gathered == Gathered::MemberLost;
            archive* innerArchive = newReader();
            if (innerArchive == nullptr) {
                goOn = unreadable(chain, "out of memory");
                return goOn;
            }
            // This archive goes on where the inner one's walk may.
            std::string failure;
            if (walk(innerArchive, bytes, bytes.size(), chain, depth + 1, goOn, &failure)) return goOn;
            // Its first bytes begin an archive (not only its name): one that
            // cannot be read is said, never taken for something else.
            if (!hasArchiveSuffixOnly(chain.back().bytes, head, taken) && !beginsAsProgram(head, taken)) {
                goOn = unreadableArchive(chain, "unreadable archive: " + failure);
                return goOn;
            }
        }
        // Not an image, nor an archive (or one nested deeper than the walk
        // goes).
        goOn = skipped(chain);
        return goOn;
    }

    enum class Gathered { Whole, MemberLost, ArchiveLost };
    // The rest of the member after the `taken` bytes at `head`, into `bytes`:
    // with `need`, only as far as the check of an image can read, and the
    // member marked cut where it goes on. Where it cannot be, it is said
    // (`goOn` false where the sink then ended the walk), and the archive goes
    // on with its next member unless it can be read no further.
    Gathered gather(archive* a, const SourceChain& chain, const std::uint8_t* head, std::size_t taken,
                    MemberBytes& bytes, bool& goOn, MemberNeed* need = nullptr,
                    std::uint64_t declared = MemberNeed::kUnknown) {
        Status kept = bytes.append(head, taken);
        if (need != nullptr) need->take(head, taken);
        const auto wanted = [&] { return need != nullptr ? need->needed() : MemberNeed::kUnknown; };
        std::vector<std::uint8_t> piece(65536);
        la_ssize_t got = 0;
        while (kept && !bytes.full() && bytes.size() < wanted() &&
               (got = archive_read_data(
                    a, piece.data(),
                    static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), wanted() - bytes.size())))) > 0) {
            kept = bytes.append(piece.data(), static_cast<std::size_t>(got));
            if (need != nullptr) need->take(piece.data(), static_cast<std::size_t>(got));
        }
        // Stopped short of the member's end: whether more follows is told by
        // what the archive declares, or by one more piece.
        if (kept && got >= 0 && (bytes.full() || bytes.size() >= wanted())) {
            if (declared != MemberNeed::kUnknown) {
                if (declared > bytes.size()) bytes.markCut(declared);
            } else if ((got = archive_read_data(a, piece.data(), 1)) > 0) {
                bytes.markCut(MemberNeed::kUnknown);
            }
        }
        if (kept) kept = bytes.finish();
        if (!kept) {
            goOn = unreadable(chain, "cannot be kept to be read: " + kept.reason());
            return Gathered::MemberLost;
        }
        if (got < 0) {
            goOn = unreadable(chain, reasonOf(a));
            return got == ARCHIVE_FATAL ? Gathered::ArchiveLost : Gathered::MemberLost;
        }
        // A file compressed whole, read to its end: the stream's own check
        // is its member's.
        if (got == 0 && isCompressedFile(a) && input_ != nullptr && !input_->gzip->damage().empty()) {
            goOn = unreadable(chain, input_->gzip->damage());
            return Gathered::ArchiveLost;
        }
        return Gathered::Whole;
    }

    bool image(archive* a, const SourceChain& chain, const std::uint8_t* head, std::size_t taken,
               std::uint64_t declared, bool& goOn) {
        auto bytes = std::make_unique<MemberBytes>();
        MemberNeed need(declared);
        const Gathered gathered = gather(a, chain, head, taken, *bytes, goOn, &need, declared);
        if (gathered != Gathered::Whole) return goOn && gathered == Gathered::MemberLost;
        Found found;
        found.kind = Found::Kind::ImageBytes;
        found.source = chain;
        found.bytes = std::move(bytes);
        goOn = sink_.found(std::move(found));
        return goOn;
    }

    bool skipped(const SourceChain& chain) {
        Found found;
        found.source = chain;
        return sink_.found(std::move(found));
    }

    FoundSink& sink_;
    Input* input_ = nullptr;      // what the archive being read reads from
    bool identified_ = false;     // see identified()
    long entriesMet_ = 0;         // of the archive being read, counted from 1
    long files_ = 0;              // the members that hold files, met so far
    bool lastEncrypted_ = false;  // the member last met was encrypted
};

}  // namespace

bool beginsAsArchive(const std::uint8_t* bytes, std::size_t count) { return takenAsArchive("", bytes, count); }

bool takenAsArchive(const std::string& name, const std::uint8_t* bytes, std::size_t count) {
    return looksLikeArchive(name, bytes, count) || !unreadKind(bytes, count).empty();
}

#ifdef D88INFO_THREADS

// A zip on disk read by several readers at once, each with a libarchive of its
// own over the file: a zip's members are found by its central directory, so a
// reader passes over the members of the others by seeking, and decompresses
// only its own. Each entry is a task, handed to the first reader free, in
// rising order (so each reader only goes forward); what the walk finds in an
// entry is handed on in the order of the entries, as one reader would.
class SharedZip {
public:
    // What one entry gave: what was found in it, in order; whether the
    // archive reads on past it; or that the archive ends before it.
    struct Outcome {
        std::vector<Found> found;
        bool readOn = true;
        bool ended = false;
    };

    // The zip at `path`, the file of `identity` (each reader opens that file
    // again, and takes it only where it is still the same file).
    SharedZip(const std::string& path, const SourceChain& chain, const FileIdentity& identity)
        : path_(path), chain_(chain), identity_(identity) {}

    // Walks the zip with `readers` readers into `sink`; `goOn` false where
    // the sink ended the walk. False where it could not be shared out.
    bool walk(int readers, FoundSink& sink, bool& goOn) {
        std::vector<std::unique_ptr<Reader>> own;
        std::vector<Reader*> contexts;
        for (int i = 0; i < readers; ++i) {
            auto reader = std::make_unique<Reader>(chain_);
            if (!reader->open(path_, identity_)) break;
            contexts.push_back(reader.get());
            own.push_back(std::move(reader));
        }
        if (contexts.size() < 2) return false;
        goOn = true;
        bool taken = false;
        bool ended = false;  // nothing after the outcome that ended the walk is handed on
        bool outOfMemory = false;
        OrderedPool<long, Outcome, Reader> pool(
            contexts, [](Reader& reader, long& entry) { return reader.take(entry); },
            [&](Outcome& outcome) {
                if (ended) return false;
                taken = true;
                ended = !outcome.readOn || outcome.ended;
                try {
                    for (Found& found : outcome.found) {
                        if (!sink.found(std::move(found))) {
                            goOn = false;
                            ended = true;
                            return false;
                        }
                    }
                } catch (const std::bad_alloc&) {
                    // Said once the readers have stopped, as one reader says it.
                    outOfMemory = true;
                    ended = true;
                    return false;
                }
                return !ended;
            },
            2 * static_cast<long>(contexts.size()));
        if (!pool.working()) return false;
        for (long entry = 0; pool.add(std::move(entry)); ++entry) {
        }
        pool.finish();
        if (outOfMemory || pool.outOfMemory()) throw std::bad_alloc();
        return taken;
    }

private:
    // Takes what the walk of one entry finds, for its outcome.
    class Collect : public FoundSink {
    public:
        bool found(Found&& entry) override {
            into->push_back(std::move(entry));
            return true;
        }
        std::vector<Found>* into = nullptr;
    };

    // One reader's libarchive over the file, at its next entry.
    class Reader {
    public:
        explicit Reader(const SourceChain& chain) : chain_(chain), walk_(collect_) {}
        ~Reader() {
            if (a_ != nullptr) archive_read_free(a_);
        }
        bool open(const std::string& path, const FileIdentity& identity) {
            file_ = fileSource(path.c_str(), kReadLimit);
            if (file_ == nullptr || !file_->length(input_.size)) return false;
            const FileStatus status = file_->status();
            if (!status.regular || !status.identity.sameFileAs(identity)) return false;
            input_.bytes = file_.get();
            a_ = newReader();
            if (a_ == nullptr) return false;
            return openOver(a_, input_);
        }
        // Entry `entry` (counted from 0), passing over those before it that
        // other readers take.
        Outcome take(long entry) {
            takeNamesAsUtf8();  // in the worker's thread, which reads the names
            Outcome outcome;
            collect_.into = &outcome.found;
            archive_entry* e = nullptr;
            if (atEnd_) {
                outcome.ended = true;
                return outcome;
            }
            while (next_ <= entry) {
                const int status = archive_read_next_header(a_, &e);
                ++next_;
                if (status == ARCHIVE_EOF || status < ARCHIVE_WARN) {
                    atEnd_ = true;
                    outcome.ended = true;
                    if (status != ARCHIVE_EOF) walk_.unreadableArchive(chain_, "unreadable archive: " + reasonOf(a_));
                    return outcome;
                }
            }
            if (entry >= kMaxArchiveEntries) {
                outcome.ended = true;
                walk_.unreadableArchive(chain_, "more than 1,000,000 entries: the rest is not read");
                return outcome;
            }
            bool goOn = true;
            outcome.readOn = walk_.topEntry(a_, e, chain_, goOn, entry);
            atEnd_ = !outcome.readOn;
            return outcome;
        }

    private:
        const SourceChain& chain_;
        Collect collect_;
        ArchiveWalk walk_;
        std::unique_ptr<ByteSource> file_;
        Input input_{nullptr, 0};
        archive* a_ = nullptr;
        long next_ = 0;       // the entry the next header read gives
        bool atEnd_ = false;  // the archive ended, or can be read no further
    };

    const std::string& path_;
    const SourceChain& chain_;
    const FileIdentity identity_;
};

// The fewest members a zip is shared out for: a zip of fewer (a game's own,
// of a disk or four) is read sooner by one reader than readers are started
// for it.
constexpr long kSharedZipMembers = 8;

// Whether the zip at `input` is worth sharing out: a zip on its own (not
// inside a compressor) whose directory lists kSharedZipMembers entries or
// more, found without decompressing any.
bool shareable(ByteSource& input, std::uint64_t size) {
    return listEntries(input, size, kSharedZipMembers, [](archive* a, long listed, bool) {
        return listed == kSharedZipMembers && isZip(a) && archive_filter_count(a) == 1;
    });
}

#endif

bool walkArchiveFile(const std::string& path, const SourceChain& chain, FoundSink& sink, bool& goOn, int readers) {
    goOn = true;
    // An archive in a pipe is copied as an image in one is, to the read limit.
    std::unique_ptr<ByteSource> file = fileSource(path.c_str(), kReadLimit);
    std::uint64_t size = 0;
    if (file == nullptr || !file->length(size)) return false;
    std::uint8_t head[kDiskHeaderSize];
    bool failed = false;
    const std::size_t got = file->readAt(0, head, sizeof head, failed);
    // A disk header is told before any archive's magic: a disk's name may
    // begin as one does ("BZh9", "GA-lh5-").
    if (!failed && looksLikeDiskHeader(head, got)) return false;
    ArchiveWalk walk(sink);
    if (const std::string unread = failed ? std::string() : unreadKind(head, got); !unread.empty()) {
        goOn = walk.unreadableArchive(chain, unread);
        return true;
    }
#ifdef D88INFO_THREADS
    // A zip of a file of its own is read by several readers where the run
    // has workers for their members.
    const FileStatus status = file->status();
    if (readers > 1 && !failed && got >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0 && status.regular &&
        shareable(*file, size)) {
        SharedZip zip(path, chain, status.identity);
        if (zip.walk(std::min(readers, kMaxZipReaders), sink, goOn)) return true;
        goOn = true;
    }
#else
    (void)readers;
#endif
    archive* a = newReader();
    if (a == nullptr) return false;
    std::string failure;
    if (walk.walk(a, *file, size, chain, 1, goOn, &failure)) return true;
    // A file that begins as an archive is one: where it cannot be read, it is
    // said so, not checked as an image of its bytes.
    // Nor is a program that holds none: it is checked as the file it is.
    const std::string name = chain.back().bytes;
    if (!failed && walk.identified() && !beginsAsProgram(head, got)) {
        goOn = walk.unreadableArchive(chain, "unreadable archive: " + failure);
        return true;
    }
    if (failed || !looksLikeArchive(name, head, got) || hasArchiveSuffixOnly(name, head, got) ||
        beginsAsProgram(head, got)) {
        return false;
    }
    goOn = walk.unreadableArchive(chain, "unreadable archive: " + failure);
    return true;
}
