// POSIX: processes by fork and exec.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>

#include "tests/support/platform.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace testimage {

bool hasPosixShell() { return true; }
bool hasPosixFiles() { return true; }
bool foldsCase() { return false; }
bool canMountFuse() { return geteuid() == 0 && std::filesystem::exists("/dev/fuse"); }
bool canMount() { return geteuid() == 0; }
const char* nullDevice() { return "/dev/null"; }

// Standard output and standard error go to two files in a scratch directory, read once the child
// has ended, so a child that writes a lot cannot block on a full pipe.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                         const std::filesystem::path& cwd) {
    const ScratchDir capture;
    const std::string outPath = (capture.path() / "out").string();
    const std::string errPath = (capture.path() / "err").string();
    const std::string programPath = program.string();
    const std::string dir = cwd.string();
    // Built before fork(), so the child has nothing to allocate. The pointers borrow the strings
    // of argv, and execv() needs the closing null; an empty argv leaves just that null.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Status 125 says that the set-up in the child failed, 126 below that execv() returned.
        // _exit() runs no exit handlers and flushes no stdio buffers copied from the parent.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(dir.c_str()) != 0) {
            _exit(125);
        }
        // This comes after chdir(), so a relative program path is looked up from cwd.
        execv(programPath.c_str(), args.data());
        _exit(126);
    }
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("waitpid failed");
    ProcessResult result;
    // An exit with 3 gives 3; a child killed by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    const Bytes out = readFile(outPath);
    const Bytes err = readFile(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

}  // namespace testimage
