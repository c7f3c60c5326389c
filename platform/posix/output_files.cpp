#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/output_platform.h"

namespace {

// The temporary file a signal must remove, if any.
char temporaryName[4096];  // a path: the folders of a disk's files lead to it
volatile std::sig_atomic_t temporaryMarked = 0;

// The signals whose default action neither ends the process nor can be
// caught; every other one ends it, and must not leave a temporary file.
// SIGXFSZ is ignored from the start (the process entry), so that a file size
// limit fails a write with EFBIG instead.
bool endsTheProcess(int signal) {
    switch (signal) {
        case SIGKILL:
        case SIGSTOP:
        case SIGCHLD:
        case SIGCONT:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGURG:
        case SIGWINCH:
        case SIGXFSZ:
            return false;
        default:
            return true;
    }
}

sigset_t endingSignals;

extern "C" void removeTemporaryAndEnd(int signal) {
    if (temporaryMarked != 0) unlink(temporaryName);
    // SA_RESETHAND has put the default action back: raised again, the signal
    // ends the process as it would have, once this handler returns.
    raise(signal);
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    sigemptyset(&endingSignals);
    // Every signal waits while the handlers go in: one the process was
    // started to ignore (nohup) is ignored again before it can be delivered.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!endsTheProcess(signal)) continue;
        struct sigaction old {};
        // The C library keeps some real-time signals for itself.
        if (sigaction(signal, &action, &old) != 0) continue;
        // Only a signal that would end the process as it stands gets the
        // handler: one ignored (nohup), or one that whatever runs the tool
        // handles itself (a fuzzer's SIGALRM), is left as it was.
        if (old.sa_handler == SIG_DFL && (old.sa_flags & SA_SIGINFO) == 0) {
            sigaddset(&endingSignals, signal);
        } else {
            sigaction(signal, &old, nullptr);
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::int64_t systemWriteSome(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    ssize_t written;
    do {
        written = write(descriptor, bytes, count);
    } while (written < 0 && errno == EINTR);
    return written;
}

bool systemClose(int descriptor) { return close(descriptor) == 0; }

}  // namespace

bool canonicalPath(const char* name, std::string& path) {
    char* resolved = realpath(name, nullptr);
    if (resolved == nullptr) return false;
    path = resolved;
    std::free(resolved);
    return true;
}

bool makeFolder(const char* name) { return mkdir(name, 0777) == 0; }

unsigned long processNumber() {
    static const unsigned long number = static_cast<unsigned long>(getpid());
    return number;
}

int createTemporary(const char* name) {
    if (std::strlen(name) >= sizeof temporaryName) {
        errno = ENAMETOOLONG;
        return -1;
    }
    installHandlers();
    // The ending signals wait while the file is made and marked: no signal
    // finds this run's file unmarked, and none removes a file of that name
    // that another process made (the create fails then, and nothing is
    // marked).
    sigset_t before;
    sigprocmask(SIG_BLOCK, &endingSignals, &before);
    // O_EXCL: nothing that stands at the name, a link least of all, is opened.
    const int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    const int error = errno;
    if (descriptor >= 0) {
        std::memcpy(temporaryName, name, std::strlen(name) + 1);
        temporaryMarked = 1;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return descriptor;
}

// A signal that comes after the name is gone and before the mark is dropped
// finds nothing to remove.
void removeTemporary(const char* name) {
    const int error = errno;
    unlink(name);
    temporaryMarked = 0;
    errno = error;
}

bool renameTemporary(const char* name, const char* target) {
    if (rename(name, target) != 0) return false;
    temporaryMarked = 0;
    return true;
}

void removeMarkedTemporary() {
    if (temporaryMarked != 0) unlink(temporaryName);
    temporaryMarked = 0;
}

const OutputCalls& systemOutputCalls() {
    static const OutputCalls calls{systemWriteSome, systemClose};
    return calls;
}
