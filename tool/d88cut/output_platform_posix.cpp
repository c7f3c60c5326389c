#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "output_platform.h"

namespace {

// The temporary file a signal must remove, if any.
char temporaryName[256];
volatile std::sig_atomic_t temporaryMarked = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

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
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        // A signal the process was started to ignore (nohup) stays ignored.
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeTemporaryAndEnd;
        action.sa_flags = static_cast<int>(SA_RESETHAND);
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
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
    // Marked before it exists, so that no signal finds it unmarked; should the
    // name be taken already, what a signal removes then is a temporary file an
    // earlier process of the same number left.
    std::memcpy(temporaryName, name, std::strlen(name) + 1);
    temporaryMarked = 1;
    // O_EXCL: nothing that stands at the name, a link least of all, is opened.
    const int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) temporaryMarked = 0;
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

OutputCalls& outputCalls() {
    static OutputCalls calls{systemWriteSome, systemClose};
    return calls;
}
