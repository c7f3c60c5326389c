// Windows: names arrive as UTF-8 and become the system's UTF-16 names, so that
// any name the user can type reaches the file; identity is the volume serial
// number and the file index.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <sys/stat.h>

#include "platform_file.h"

namespace {

// The longest path Windows takes, and its terminator.
wchar_t wideName[32768];

// nullptr (and errno) for a name that is not UTF-8 or too long.
const wchar_t* wide(const char* utf8) {
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wideName, 32768) == 0) {
        errno = ENOENT;
        return nullptr;
    }
    return wideName;
}

HANDLE handleOf(int descriptor) {
    return descriptor < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

std::FILE* openForReading(const char* path) {
    const wchar_t* name = wide(path);
    return name == nullptr ? nullptr : _wfopen(name, L"rb");
}

bool seekStream(std::FILE* stream, std::uint64_t position) {
    return position <= kLargestFilePosition && _fseeki64(stream, static_cast<__int64>(position), SEEK_SET) == 0;
}

bool canSeek(std::FILE* stream) {
    // The C library does not refuse to seek a pipe: ask what the handle is.
    const HANDLE handle = handleOf(_fileno(stream));
    return handle != INVALID_HANDLE_VALUE ? GetFileType(handle) == FILE_TYPE_DISK : _fseeki64(stream, 0, SEEK_CUR) == 0;
}

FileIdentity identityOfStream(std::FILE* stream) { return statusOfDescriptor(_fileno(stream)).identity; }

int openForWriting(const char* name) {
    const wchar_t* path = wide(name);
    return path == nullptr ? -1 : _wopen(path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

FileStatus statusOfDescriptor(int descriptor) {
    const HANDLE handle = handleOf(descriptor);
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &info) == 0) return {};
    FileStatus status;
    status.identity =
        FileIdentity{true, info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
    status.regular = GetFileType(handle) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    status.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    return status;
}

std::int64_t writeSome(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    return _write(descriptor, bytes, count > INT_MAX ? INT_MAX : static_cast<unsigned>(count));
}

bool truncateDescriptor(int descriptor, std::uint64_t size) {
    return _chsize_s(descriptor, static_cast<__int64>(size)) == 0;
}

bool closeDescriptor(int descriptor) { return _close(descriptor) == 0; }
