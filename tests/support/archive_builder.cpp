#include "tests/support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

namespace testarchive {

namespace {

// Appends the low `bytes` bytes of `v`, least significant first.
void le(testimage::Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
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
    return static_cast<la_ssize_t>(count);
}

}  // namespace

testimage::Bytes archiveOf(const std::vector<Member>& members, const std::string& format, const std::string& filter,
                           const std::string& options, const char* passphrase) {
    if (format == "rar") return storedRarOf(members);
    testimage::Bytes out;
    archive* a = archive_write_new();
    bool ok = archive_write_set_format_by_name(a, format.c_str()) == ARCHIVE_OK &&
              (filter.empty() || archive_write_add_filter_by_name(a, filter.c_str()) == ARCHIVE_OK) &&
              (options.empty() || archive_write_set_options(a, options.c_str()) == ARCHIVE_OK) &&
              (passphrase == nullptr || archive_write_set_passphrase(a, passphrase) == ARCHIVE_OK) &&
              archive_write_set_bytes_in_last_block(a, 1) == ARCHIVE_OK &&
              archive_write_open(a, &out, nullptr, append, nullptr) == ARCHIVE_OK;
    for (const Member& m : members) {
        if (!ok) break;
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, m.name.c_str());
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

testimage::Bytes zipOfZeros(const std::vector<std::string>& names, std::uint32_t size) {
    const testimage::Bytes data = deflatedZeros(size);
    const testimage::Bytes mebibyte(1u << 20, 0);
    uLong crc = crc32(0, mebibyte.data(), static_cast<uInt>(mebibyte.size()));
    const uLong one = crc;
    for (std::uint32_t done = 1u << 20; done < size; done += 1u << 20) crc = crc32_combine(crc, one, 1L << 20);
    testimage::Bytes out, directory;
    for (const std::string& name : names) {
        const auto at = static_cast<std::uint32_t>(out.size());
        const auto fields = [&](testimage::Bytes& b) {
            le(b, 20, 2);  // version needed
            le(b, 0, 2);   // flags
            le(b, 8, 2);   // deflated
            le(b, 0, 4);   // time and date
            le(b, static_cast<std::uint32_t>(crc), 4);
            le(b, static_cast<std::uint32_t>(data.size()), 4);
            le(b, size, 4);
            le(b, static_cast<std::uint32_t>(name.size()), 2);
            le(b, 0, 2);  // extra
        };
        le(out, 0x04034b50, 4);
        fields(out);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2);  // made by
        fields(directory);
        le(directory, 0, 2);  // comment
        le(directory, 0, 2);  // disk
        le(directory, 0, 2);  // internal attributes
        le(directory, 0, 4);  // external attributes
        le(directory, at, 4);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    const auto directoryAt = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    le(out, 0x06054b50, 4);
    le(out, 0, 4);
    le(out, static_cast<std::uint32_t>(names.size()), 2);
    le(out, static_cast<std::uint32_t>(names.size()), 2);
    le(out, static_cast<std::uint32_t>(directory.size()), 4);
    le(out, directoryAt, 4);
    le(out, 0, 2);
    return out;
}

testimage::Bytes zipWithDirectoryAfter(const std::vector<Member>& members, std::size_t before) {
    testimage::Bytes front, back, directory;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        testimage::Bytes& out = i < before ? front : back;
        const auto fields = [&m](testimage::Bytes& b) {
            le(b, 20, 2);  // version needed
            le(b, 0, 2);   // flags
            le(b, 0, 2);   // stored
            le(b, 0, 4);   // time and date
            le(b, static_cast<std::uint32_t>(crc32(0, m.data.data(), static_cast<uInt>(m.data.size()))), 4);
            le(b, static_cast<std::uint32_t>(m.data.size()), 4);
            le(b, static_cast<std::uint32_t>(m.data.size()), 4);
            le(b, static_cast<std::uint32_t>(m.name.size()), 2);
            le(b, 0, 2);  // extra
        };
        // Places in the back are known once the directory's size is.
        const std::size_t at = out.size();
        le(out, 0x04034b50, 4);
        fields(out);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2);  // made by
        fields(directory);
        le(directory, 0, 2);  // comment
        le(directory, 0, 2);  // disk
        le(directory, 0, 2);  // internal attributes
        le(directory, 0, 4);  // external attributes
        le(directory, static_cast<std::uint32_t>(at), 4);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    // Each entry of the back moves by the front and the directory.
    std::size_t entryAt = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i >= before) {
            std::uint32_t at = 0;
            for (int k = 0; k < 4; ++k)
                at |= std::uint32_t{directory[entryAt + 42 + static_cast<std::size_t>(k)]} << (8 * k);
            at += static_cast<std::uint32_t>(front.size() + directory.size());
            for (int k = 0; k < 4; ++k)
                directory[entryAt + 42 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(at >> (8 * k));
        }
        entryAt += 46 + members[i].name.size();
    }
    testimage::Bytes out = front;
    out.insert(out.end(), directory.begin(), directory.end());
    out.insert(out.end(), back.begin(), back.end());
    le(out, 0x06054b50, 4);
    le(out, 0, 4);
    le(out, static_cast<std::uint32_t>(members.size()), 2);
    le(out, static_cast<std::uint32_t>(members.size()), 2);
    le(out, static_cast<std::uint32_t>(directory.size()), 4);
    le(out, static_cast<std::uint32_t>(front.size()), 4);
    le(out, 0, 2);
    return out;
}

}  // namespace testarchive
