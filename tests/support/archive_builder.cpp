#include "tests/support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>

namespace testarchive {

namespace {

la_ssize_t append(archive*, void* data, const void* bytes, size_t count) {
    auto* out = static_cast<testimage::Bytes*>(data);
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    out->insert(out->end(), p, p + count);
    return static_cast<la_ssize_t>(count);
}

}  // namespace

testimage::Bytes archiveOf(const std::vector<Member>& members, const std::string& format, const std::string& filter,
                           const std::string& options, const char* passphrase) {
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
        archive_entry_set_filetype(e, AE_IFREG);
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

}  // namespace testarchive
