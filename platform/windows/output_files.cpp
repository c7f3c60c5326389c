// Windows: names become UTF-16; the temporary file is opened so that it can be
// removed while open, for the console handler, which runs on a thread of its
// own; MoveFileExW puts it in place of what stands at the name.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/output_platform.h"
#include "platform/windows/wide_text.h"

namespace {

// The temporary file the console handler must remove, if any: the handler
// runs on a thread of its own, at any moment, so the name stands ready in a
// buffer of the process, never in memory that comes and goes. The longest
// path Windows takes, and its terminator.
wchar_t temporaryName[32768];
volatile LONG temporaryMarked = 0;
// Held while a file is made and marked, and by the console handler, so that
// the handler never finds this run's file unmarked nor removes a file of that
// name that another process made.
SRWLOCK markLock = SRWLOCK_INIT;

// The C library's reason for what the system said.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        default:
            return EIO;
    }
}

BOOL WINAPI removeTemporaryAndEnd(DWORD event) {
    (void)event;
    // The lock stays held: the process ends, and no file is made after this.
    AcquireSRWLockExclusive(&markLock);
    if (InterlockedCompareExchange(&temporaryMarked, 0, 0) != 0) DeleteFileW(temporaryName);
    return FALSE;  // and the system's own handler ends the process
}

std::int64_t systemWriteSome(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    return _write(descriptor, bytes, count > INT_MAX ? INT_MAX : static_cast<unsigned>(count));
}

bool systemClose(int descriptor) { return _close(descriptor) == 0; }

}  // namespace

bool canonicalPath(const char* name, std::string& path) {
    std::wstring from;
    if (!wideName(name, from)) return false;
    const DWORD length = GetFullPathNameW(from.c_str(), 0, nullptr, nullptr);
    if (length == 0) return false;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(from.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return false;
    full.resize(written);
    return utf8Name(full.c_str(), path);
}

bool makeFolder(const char* name) {
    std::wstring wide;
    if (!wideName(name, wide)) return false;
    if (CreateDirectoryW(wide.c_str(), nullptr) == 0) {
        errno = errnoOf(GetLastError());
        return false;
    }
    return true;
}

unsigned long processNumber() { return GetCurrentProcessId(); }

int createTemporary(const char* name) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        SetConsoleCtrlHandler(removeTemporaryAndEnd, TRUE);
    }
    std::wstring wide;
    if (!wideName(name, wide)) return -1;
    if (wide.size() >= sizeof temporaryName / sizeof temporaryName[0]) {
        errno = ENAMETOOLONG;
        return -1;
    }
    AcquireSRWLockExclusive(&markLock);
    wide.copy(temporaryName, wide.size());
    temporaryName[wide.size()] = L'\0';
    // CREATE_NEW: nothing that stands at the name, a link least of all, is
    // opened.
    const HANDLE handle = CreateFileW(temporaryName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        ReleaseSRWLockExclusive(&markLock);
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        DeleteFileW(temporaryName);
        ReleaseSRWLockExclusive(&markLock);
        errno = EMFILE;
        return -1;
    }
    InterlockedExchange(&temporaryMarked, 1);
    ReleaseSRWLockExclusive(&markLock);
    return descriptor;
}

void removeTemporary(const char* name) {
    const int error = errno;
    std::wstring path;
    if (wideName(name, path)) DeleteFileW(path.c_str());
    InterlockedExchange(&temporaryMarked, 0);
    errno = error;
}

bool renameTemporary(const char* name, const char* target) {
    std::wstring from, to;
    if (!wideName(name, from) || !wideName(target, to)) return false;
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        errno = errnoOf(GetLastError());
        return false;
    }
    InterlockedExchange(&temporaryMarked, 0);
    return true;
}

void removeMarkedTemporary() {
    if (InterlockedExchange(&temporaryMarked, 0) != 0) DeleteFileW(temporaryName);
}

const OutputCalls& systemOutputCalls() {
    static const OutputCalls calls{systemWriteSome, systemClose};
    return calls;
}
