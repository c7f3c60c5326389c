#include "tests/support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <clocale>
#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#endif

namespace testarchive {

namespace {

// Appends the low `bytes` bytes of `v`, least significant first.
void le(testimage::Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The CRC-16 LHA keeps of a member's data (polynomial 0x8005, reflected).
std::uint16_t lhaCrc(const testimage::Bytes& data) {
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// LHA with level-0 headers, every member stored (-lh0-), as MS-DOS LHA wrote
// them: the name's bytes as given, in no declared code page.
testimage::Bytes storedLhaOf(const std::vector<Member>& members) {
    testimage::Bytes out;
    for (const Member& m : members) {
        testimage::Bytes h;
        for (const char c : std::string("-lh0-")) h.push_back(static_cast<std::uint8_t>(c));
        le(h, static_cast<std::uint32_t>(m.data.size()), 4);  // packed
        le(h, static_cast<std::uint32_t>(m.data.size()), 4);  // original
        le(h, 0x5A210000, 4);                                 // 2025-01-01, as MS-DOS dates go
        h.push_back(0x20);                                    // an archived file
        h.push_back(0);                                       // level 0
        h.push_back(static_cast<std::uint8_t>(m.name.size()));
        h.insert(h.end(), m.name.begin(), m.name.end());
        le(h, lhaCrc(m.data), 2);
        std::uint8_t sum = 0;
        for (const std::uint8_t byte : h) sum = static_cast<std::uint8_t>(sum + byte);
        out.push_back(static_cast<std::uint8_t>(h.size()));
        out.push_back(sum);
        out.insert(out.end(), h.begin(), h.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
    }
    out.push_back(0);  // the end of the archive
    return out;
}

// RAR 4, every member stored: no free program writes RAR, and its stored
// form is a few fixed headers, each with the low half of its CRC32.
testimage::Bytes storedRarOf(const std::vector<Member>& members) {
    testimage::Bytes out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    // A header from its type on; its CRC goes before it.
    const auto block = [&](const testimage::Bytes& header) {
        const auto crc = static_cast<std::uint32_t>(crc32(0, header.data(), static_cast<uInt>(header.size())));
        le(out, crc & 0xFFFF, 2);
        out.insert(out.end(), header.begin(), header.end());
    };
    block({0x73, 0x00, 0x00, 13, 0, 0, 0, 0, 0, 0, 0});  // the archive header
    for (const Member& m : members) {
        testimage::Bytes h = {0x74};
        le(h, 0x8000, 2);                                          // a long block: data follows
        le(h, static_cast<std::uint32_t>(32 + m.name.size()), 2);  // the header's size
        le(h, static_cast<std::uint32_t>(m.data.size()), 4);       // packed
        le(h, static_cast<std::uint32_t>(m.data.size()), 4);       // unpacked
        h.push_back(3);                                            // written on Unix
        le(h, static_cast<std::uint32_t>(crc32(0, m.data.data(), static_cast<uInt>(m.data.size()))), 4);
        le(h, 0x5A210000, 4);  // 2025-01-01, as MS-DOS dates go
        h.push_back(20);       // version 2.0 unpacks it
        h.push_back(0x30);     // stored
        le(h, static_cast<std::uint32_t>(m.name.size()), 2);
        le(h, 0100644, 4);
        h.insert(h.end(), m.name.begin(), m.name.end());
        block(h);
        out.insert(out.end(), m.data.begin(), m.data.end());
    }
    block({0x7B, 0x00, 0x40, 7, 0});  // the end of the archive
    return out;
}

// Raw deflate of `size` zeros (a multiple of 1 MiB).
testimage::Bytes deflatedZeros(std::uint32_t size) {
    const std::uint32_t block = 1u << 20;
    const testimage::Bytes zeros(block, 0);
    testimage::Bytes first(block), again(block), end(64);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const auto run = [&](testimage::Bytes& out, const testimage::Bytes& in, int flush) {
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
    };
    run(first, zeros, Z_FULL_FLUSH);
    run(again, zeros, Z_FULL_FLUSH);  // refers to the zeros before it alone
    run(end, {}, Z_FINISH);
    deflateEnd(&z);
    testimage::Bytes out = first;
    for (std::uint32_t done = 2 * block; done <= size; done += block) out.insert(out.end(), again.begin(), again.end());
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

la_ssize_t append(archive*, void* data, const void* bytes, size_t count) {
    auto* out = static_cast<testimage::Bytes*>(data);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), p, p + count);
    // libarchive takes the returned count as the bytes consumed, so the full count reports
    // complete success.
    return static_cast<la_ssize_t>(count);
}

// The writer of `format`, by the names the tests use. Each is named here, not
// looked up by name, which would link every writer of libarchive (xar's with
// libxml2) into the tests.
bool setFormat(archive* a, const std::string& format) {
    const struct {
        const char* name;
        int (*set)(archive*);
    } writers[] = {
        {"zip", archive_write_set_format_zip},     {"7zip", archive_write_set_format_7zip},
        {"ustar", archive_write_set_format_ustar}, {"pax", archive_write_set_format_pax},
        {"cpio", archive_write_set_format_cpio},   {"iso9660", archive_write_set_format_iso9660},
        {"raw", archive_write_set_format_raw},
    };
    for (const auto& writer : writers) {
        if (format == writer.name) return writer.set(a) == ARCHIVE_OK;
    }
    return false;
}

// A member's name: its bytes as they are, but on Windows one in UTF-8 beyond
// ASCII as the UTF-16 that its writers take characters in.
void nameEntry(archive_entry* e, const std::string& name) {
#ifdef _WIN32
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0);
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    if (units > 0 && !ascii) {
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), units);
        archive_entry_copy_pathname_w(e, wide.c_str());
        return;
    }
#endif
    archive_entry_copy_pathname(e, name.c_str());
}

}  // namespace

// Windows: a locale whose characters hold every name the tests write (pax
// needs a name in them beside its UTF-8 one).
#ifdef _WIN32
constexpr char kNamesLocale[] = "Japanese_Japan.932";
#else
constexpr char kNamesLocale[] = "C.UTF-8";
#endif

NamesAsUtf8::NamesAsUtf8() : before_(std::setlocale(LC_CTYPE, nullptr)) {
    if (std::setlocale(LC_CTYPE, kNamesLocale) == nullptr) throw std::runtime_error("no such locale for names");
}
NamesAsUtf8::~NamesAsUtf8() { std::setlocale(LC_CTYPE, before_.c_str()); }

testimage::Bytes archiveOf(const std::vector<Member>& members, const std::string& format, const std::string& filter,
                           const std::string& options, const char* passphrase) {
    if (format == "rar") return storedRarOf(members);
    if (format == "lha") return storedLhaOf(members);
    testimage::Bytes out;
    archive* a = archive_write_new();
    bool ok = setFormat(a, format) &&
              (filter.empty() || archive_write_add_filter_by_name(a, filter.c_str()) == ARCHIVE_OK) &&
              (options.empty() || archive_write_set_options(a, options.c_str()) == ARCHIVE_OK) &&
              (passphrase == nullptr || archive_write_set_passphrase(a, passphrase) == ARCHIVE_OK) &&
              archive_write_set_bytes_in_last_block(a, 1) == ARCHIVE_OK &&
              archive_write_open(a, &out, nullptr, append, nullptr) == ARCHIVE_OK;
    for (const Member& m : members) {
        if (!ok) break;
        archive_entry* e = archive_entry_new();
        nameEntry(e, m.name);
        archive_entry_set_filetype(e, m.kind == "symlink"  ? AE_IFLNK
                                      : m.kind == "fifo"   ? AE_IFIFO
                                      : m.kind == "device" ? AE_IFCHR
                                                           : AE_IFREG);
        if (m.kind == "symlink") archive_entry_copy_symlink(e, m.target.c_str());
        if (m.kind == "hardlink") archive_entry_copy_hardlink(e, m.target.c_str());
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
        archive_entry_set_mtime(e, 1700000000, 0);
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             (m.data.empty() ||
              archive_write_data(a, m.data.data(), m.data.size()) == static_cast<la_ssize_t>(m.data.size()));
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    if (!ok) out.clear();
    return out;
}

namespace {

// A zip written by hand, record by record: a member as the archive holds it
// (`stored`, by `method`, 0 stored or 8 deflated), of `size` bytes whole with
// CRC32 `crc`; no extra fields, comments or time.
struct ZipMember {
    const std::string& name;
    const testimage::Bytes& stored;
    std::uint16_t method;
    std::uint32_t crc, size;
};

// The fields the local header and the directory entry share.
void zipFields(testimage::Bytes& b, const ZipMember& m) {
    le(b, 20, 2);  // version needed
    le(b, 0, 2);   // flags
    le(b, m.method, 2);
    le(b, 0, 4);  // time and date
    le(b, m.crc, 4);
    le(b, static_cast<std::uint32_t>(m.stored.size()), 4);
    le(b, m.size, 4);
    le(b, static_cast<std::uint32_t>(m.name.size()), 2);
    le(b, 0, 2);  // extra
}

// The local header and the data.
void zipLocal(testimage::Bytes& out, const ZipMember& m) {
    le(out, 0x04034b50, 4);
    zipFields(out, m);
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), m.stored.begin(), m.stored.end());
}

// The central directory's entry of a member whose local header is at `at`.
void zipCentral(testimage::Bytes& directory, const ZipMember& m, std::uint32_t at) {
    le(directory, 0x02014b50, 4);
    le(directory, 20, 2);  // made by
    zipFields(directory, m);
    le(directory, 0, 2);  // comment
    le(directory, 0, 2);  // disk
    le(directory, 0, 2);  // internal attributes
    le(directory, 0, 4);  // external attributes
    le(directory, at, 4);
    directory.insert(directory.end(), m.name.begin(), m.name.end());
}

// The end record: `count` members, the directory of `size` bytes at `at`.
void zipEnd(testimage::Bytes& out, std::size_t count, std::uint32_t size, std::uint32_t at) {
    le(out, 0x06054b50, 4);
    le(out, 0, 4);
    le(out, static_cast<std::uint32_t>(count), 2);
    le(out, static_cast<std::uint32_t>(count), 2);
    le(out, size, 4);
    le(out, at, 4);
    le(out, 0, 2);
}

}  // namespace

testimage::Bytes zipOfZeros(const std::vector<std::string>& names, std::uint32_t size) {
    const testimage::Bytes data = deflatedZeros(size);
    const testimage::Bytes mebibyte(1u << 20, 0);
    uLong crc = crc32(0, mebibyte.data(), static_cast<uInt>(mebibyte.size()));
    const uLong one = crc;
    for (std::uint32_t done = 1u << 20; done < size; done += 1u << 20) crc = crc32_combine(crc, one, 1L << 20);
    testimage::Bytes out, directory;
    for (const std::string& name : names) {
        const ZipMember m{name, data, 8, static_cast<std::uint32_t>(crc), size};
        zipCentral(directory, m, static_cast<std::uint32_t>(out.size()));
        zipLocal(out, m);
    }
    const auto directoryAt = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    zipEnd(out, names.size(), static_cast<std::uint32_t>(directory.size()), directoryAt);
    return out;
}

testimage::Bytes zipWithDirectoryAfter(const std::vector<Member>& members, std::size_t before) {
    // Each entry of the directory is 46 bytes and its name.
    std::size_t directorySize = 0;
    for (const Member& m : members) directorySize += 46 + m.name.size();
    // The members before the directory, then the directory, then the rest:
    // each place is known as it is written.
    testimage::Bytes out, directory, back;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const ZipMember z{m.name, m.data, 0,
                          static_cast<std::uint32_t>(crc32(0, m.data.data(), static_cast<uInt>(m.data.size()))),
                          static_cast<std::uint32_t>(m.data.size())};
        const std::size_t at = i < before ? out.size() : out.size() + directorySize + back.size();
        zipCentral(directory, z, static_cast<std::uint32_t>(at));
        zipLocal(i < before ? out : back, z);
    }
    const auto directoryAt = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    out.insert(out.end(), back.begin(), back.end());
    zipEnd(out, members.size(), static_cast<std::uint32_t>(directory.size()), directoryAt);
    return out;
}

}  // namespace testarchive
