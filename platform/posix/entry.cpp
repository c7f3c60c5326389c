// POSIX: the arguments and the console streams come as they are; the entry
// only makes sure of what every later step takes for granted.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/program_entry.h"

namespace {

// Standard input, output and error stand open, on /dev/null where the process
// was started without them: otherwise the image or an output opened later
// would get one of their numbers, and a message meant for the console would be
// written into it.
bool standardDescriptorsOpen() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is the one that is missing.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened != descriptor) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!standardDescriptorsOpen()) return 1;
    // A file size limit (ulimit -f) fails the write that passes it with EFBIG,
    // as a full disk does, instead of ending the process mid-file.
    std::signal(SIGXFSZ, SIG_IGN);
    return programMain(argc, argv);
}
