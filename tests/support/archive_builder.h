#ifndef TESTS_SUPPORT_ARCHIVE_BUILDER_H
#define TESTS_SUPPORT_ARCHIVE_BUILDER_H

// Archives made in memory by libarchive's writer, for the tests of
// collections: any format and filter it writes, with names as bytes.

#include <string>
#include <vector>

#include "tests/support/image_builder.h"

namespace testarchive {

struct Member {
    std::string name;  // bytes as stored
    testimage::Bytes data;
    // What else the entry is, where it is no plain file: "symlink" or
    // "hardlink" to `target`, "fifo", "device".
    std::string kind = "";
    std::string target = "";
};

// While it lives, libarchive's writers take names given in UTF-8 as the
// characters they spell: Linux through the C.UTF-8 locale; on Windows, whose
// C runtime has no such locale, archiveOf hands them over as UTF-16, and the
// locale is Japanese.
class NamesAsUtf8 {
public:
    NamesAsUtf8();
    ~NamesAsUtf8();
    NamesAsUtf8(const NamesAsUtf8&) = delete;
    NamesAsUtf8& operator=(const NamesAsUtf8&) = delete;

private:
    std::string before_;
};

// `format` as libarchive names it ("zip", "7zip", "ustar", "cpio", "iso9660";
// "rar" and "lha" are written here, every member stored),
// `filter` too ("" for none, "gzip", "bzip2", "xz", "lzma", "zstd", "lz4"),
// with writer `options` and a `passphrase` where one is given. Empty where
// libarchive refuses.
testimage::Bytes archiveOf(const std::vector<Member>& members, const std::string& format,
                           const std::string& filter = "", const std::string& options = "",
                           const char* passphrase = nullptr);

// A zip whose members, named `names`, each hold `size` zero bytes (below
// 4 GiB), deflated: a deflate block of 1 MiB of zeros that refers only to
// zeros before it, repeated, so that gigabytes are made in milliseconds.
testimage::Bytes zipOfZeros(const std::vector<std::string>& names, std::uint32_t size);

// A zip of `members`, stored, whose central directory lies after the first
// `before` of them (unzip reads every member wherever it lies).
testimage::Bytes zipWithDirectoryAfter(const std::vector<Member>& members, std::size_t before);

}  // namespace testarchive

#endif
