// Windows: names arrive as UTF-8 and become the system's UTF-16 names, so that
// any name the user can type reaches the file; identity is the volume serial
// number and the file index.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/platform_file.h"
#include "platform/windows/wide_text.h"

namespace {

// The handle still belongs to the stream, so callers must not close it. A stream without a file
// has a negative descriptor, which is turned into INVALID_HANDLE_VALUE before _get_osfhandle sees
// it.
HANDLE handleOf(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    return descriptor < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

std::FILE* openForReading(const char* path) {
    std::wstring name;
    return wideName(path, name) ? _wfopen(name.c_str(), L"rb") : nullptr;
}

// This moves the stream's own position, leaving it after the bytes read; code that also reads the
// stream in sequence must seek again first.
std::size_t readAt(std::FILE* stream, std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) {
    failed = false;
    if (position > kLargestFilePosition || _fseeki64(stream, static_cast<__int64>(position), SEEK_SET) != 0) {
        failed = true;
        return 0;
    }
    const std::size_t got = std::fread(dest, 1, count, stream);
    // A short count may just be the end of the file, so the error flag decides. It has to be read
    // before clearerr, which keeps this call's error or end mark from colouring the next one.
    failed = got < count && std::ferror(stream) != 0;
    std::clearerr(stream);
    return got;
}

bool canSeek(std::FILE* stream) {
    // The C library does not refuse to seek a pipe: ask what the handle is.
    const HANDLE handle = handleOf(stream);
    // Only a stream with no handle under it is judged by whether the C library's seek works.
    return handle != INVALID_HANDLE_VALUE ? GetFileType(handle) == FILE_TYPE_DISK : _fseeki64(stream, 0, SEEK_CUR) == 0;
}

bool seekStream(std::FILE* stream, std::uint64_t position) {
    return position <= kLargestFilePosition && _fseeki64(stream, static_cast<__int64>(position), SEEK_SET) == 0;
}

bool standardErrorIsTerminal() { return _isatty(2) != 0; }

bool standardOutputShowsUtf8() { return _isatty(1) != 0 && GetConsoleOutputCP() == CP_UTF8; }

bool utcCalendar(std::int64_t seconds, std::tm& out) {
    const auto time = static_cast<__time64_t>(seconds);
    return _gmtime64_s(&out, &time) == 0;
}

namespace {

FileStatus statusOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
    FileStatus status;
    // The high half is widened to 64 bits before the shift, as a 32-bit value cannot be shifted by
    // 32: high 1 and low 2 give 4294967298.
    status.identity =
        FileIdentity{true, info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
    status.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A directory's handle is of the disk type too, so it has to be ruled out by its attribute.
    status.regular = GetFileType(handle) == FILE_TYPE_DISK && !status.directory;
    status.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    // FILETIME counts 100 ns from 1601.
    constexpr std::int64_t kFrom1601To1970 = 116444736000000000;
    // The offset comes off before the scaling, since 1601-based ticks times 100 would overflow 64
    // signed bits for present-day dates. A count of 116444736000000001 leaves 1 tick, which is 100
    // ns.
    status.modified = (static_cast<std::int64_t>(std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                                                 info.ftLastWriteTime.dwLowDateTime) -
                       kFrom1601To1970) *
                      100;
    return status;
}

}  // namespace

FileStatus statusOfStream(std::FILE* stream) {
    const HANDLE handle = handleOf(stream);
    BY_HANDLE_FILE_INFORMATION info;
    // The empty status has an unknown identity, which sameFileAs matches with nothing, not even
    // another unknown one.
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &info) == 0) return {};
    return statusOf(handle, info);
}

NameStatus statusOfName(const char* name, bool followLinks) {
    std::wstring path;
    if (!wideName(name, path)) return {};
    // No access at all: the name's facts, whatever may read or write it.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Backup semantics let a directory be opened as well, and sharing all three kinds of access
    // keeps this handle from blocking others that read, write or delete the file meanwhile.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info;
    NameStatus status;
    // If the facts cannot be had, the status stays at its defaults and the name counts as not
    // existing; the handle is closed either way.
    if (GetFileInformationByHandle(handle, &info) != 0) {
        status = NameStatus{true, (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0, statusOf(handle, info)};
    }
    CloseHandle(handle);
    return status;
}
