#include "info_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88_image.h"
#include "info_report.h"
#include "recognition.h"

namespace {

constexpr char kUsage[] =
    "Usage: d88info [--tracks] [--letter a|b|c] IMAGE\n"
    "Shows the disks of a D88 image and whether d88cut can cut each of its files whole.\n"
    "  --tracks          also list the record IDs (C H R N) of every present track\n"
    "  --letter a|b|c    handle every disk as Disk A, B or C, as d88cut's letter does\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n";

int usageError(const char* problem, const char* detail) {
    std::fprintf(stderr, "d88info: %s%s (see d88info --help)\n", problem, detail);
    return 2;
}

// Nothing counts as shown until standard output took it all.
int finishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
    const int reason = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "d88info: standard output: %s\n", std::strerror(reason));
    return 1;
}

D88Image reader;

}  // namespace

int runD88Info(int argc, char** argv) {
    InfoOptions options;
    const char* imagePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return finishOutput(0);
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("d88info %s\n", D88CUT_VERSION);
            return finishOutput(0);
        }
        if (std::strcmp(arg, "--tracks") == 0) {
            options.listTracks = true;
        } else if (std::strcmp(arg, "--letter") == 0) {
            if (i + 1 == argc) return usageError("--letter needs a, b or c", "");
            options.forcedDisk = forcedDiskFromArgument(argv[++i]);
            if (options.forcedDisk < 0) return usageError("--letter takes a, b or c, not ", argv[i]);
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usageError("unknown option ", arg);
        } else if (imagePath != nullptr) {
            return usageError("more than one image: ", arg);
        } else {
            imagePath = arg;
        }
    }
    if (imagePath == nullptr) return usageError("no image given", "");

    errno = 0;
    if (!reader.open(imagePath)) {
        const int reason = errno;
        std::fprintf(stderr, "d88info: %s: cannot open the image%s%s\n", imagePath, reason != 0 ? ": " : "",
                     reason != 0 ? std::strerror(reason) : "");
        return 1;
    }
    writeInfoReport(stdout, imagePath, reader, options);
    return finishOutput(0);
}
