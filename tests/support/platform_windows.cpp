// Windows: processes by CreateProcessW, with the argument vector quoted as the
// C runtime splits a command line, and names in UTF-16.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/support/platform.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace testimage {

bool hasPosixShell() { return false; }
bool hasPosixFiles() { return false; }
bool foldsCase() { return true; }
bool canMountFuse() { return false; }
bool canMount() { return false; }
const char* nullDevice() { return "NUL"; }

namespace {

// The first call asks for the length and the second fills the string. The length is passed
// explicitly, so no terminator is counted. Empty input returns early because MultiByteToWideChar
// fails on a length of 0.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

// One argument as the C runtime reads it back: quoted when it holds blanks or
// quotes, with the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special just before a quote. One backslash and a quote become 2 * 1 + 1
        // = 3 backslashes and the quote; before another character the run is copied as it is.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // Backslashes at the end stand before the closing quote, so they are doubled, or the last one
    // would escape that quote.
    out.append(2 * backslashes, L'\\');
    out.push_back(L'"');
    return out;
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD creation) {
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, creation,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a standard stream for a process");
    return handle;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                         const std::filesystem::path& cwd) {
    const ScratchDir capture;
    const std::filesystem::path outPath = capture.path() / "out";
    const std::filesystem::path errPath = capture.path() / "err";
    // The three handles are opened first and handed over through STARTUPINFOW. The output is
    // collected in files, so the parent can simply wait and then read them.
    const HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = inheritable(outPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = inheritable(errPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);

    std::wstring commandLine;
    for (const std::string& arg : argv) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quoted(wide(arg));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Both paths are made absolute from the parent's current directory, so a relative program path
    // does not depend on cwd.
    const std::wstring application = std::filesystem::absolute(program).wstring();
    const std::wstring directory = std::filesystem::absolute(cwd).wstring();
    // CreateProcessW may write into the command line, hence the non-const data(). The TRUE passes
    // on the inheritable handles, which STARTF_USESTDHANDLES relies on.
    const BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    // The child holds its own copies by now. Closing the parent's before the check releases them
    // when the start failed as well.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) throw std::runtime_error("CreateProcessW failed");
    // The exit code is final only once the process has ended; before that GetExitCodeProcess
    // reports STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ProcessResult result;
    result.status = static_cast<int>(code);
    const Bytes outBytes = readFile(outPath);
    const Bytes errBytes = readFile(errPath);
    result.out.assign(outBytes.begin(), outBytes.end());
    result.err.assign(errBytes.begin(), errBytes.end());
    return result;
}

}  // namespace testimage
