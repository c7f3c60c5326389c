// Writes the demo image: Disk A, Disk B and Disk C back to back; or, with
// --disk-a-copies N, N copies of Disk A (for measurements on large images).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_entry.h"
#include "tests/support/demo_image.h"

namespace {

constexpr char kUsage[] =
    "Usage: make_demo_image FILE [--disk-a-copies N]\n"
    "Writes the demo image of d88cut to FILE: Disk A, Disk B and Disk C back to back,\n"
    "or N copies of Disk A.\n";

// Joins `problem` and `detail` with nothing between them, so a `problem` followed by a detail must
// end in its own space. The result is the exit status for bad usage, which callers return
// directly.
int usageError(const char* problem, const char* detail) {
    std::fprintf(stderr, "make_demo_image: %s%s\n%s", problem, detail, kUsage);
    return 2;
}

}  // namespace

// Returns 0 for help or a written image, 1 when output fails and 2 for bad usage. The file is
// opened only after the whole command line has been accepted, so a bad argument leaves an existing
// file untouched.
int programMain(int argc, char** argv) {
    if (argc == 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* path = nullptr;
    // 0 stands for "option not given"; the range check below keeps a user from entering it.
    long copies = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(arg, "--disk-a-copies") == 0) {
            if (i + 1 == argc) return usageError("--disk-a-copies needs a number", "");
            char* end = nullptr;
            errno = 0;
            // strtol sets errno on overflow but does not clear it on success, hence the reset
            // above. "12x" stops at 'x' and is refused through `end`; an empty argument gives 0
            // and fails the lower bound.
            copies = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || *end != '\0' || copies < 1 || copies > 64) {
                return usageError("--disk-a-copies takes 1 to 64, not ", argv[i]);
            }
        } else if (arg[0] == '-') {
            // A file name that begins with '-' is almost always a mistyped
            // option; ./-name still writes one.
            return usageError("unknown option ", arg);
        } else if (path != nullptr) {
            return usageError("more than one file: ", arg);
        } else {
            path = arg;
        }
    }
    if (path == nullptr) return usageError("no file given", "");

    const testimage::Bytes image = copies > 0 ? testimage::buildImage(std::vector<testimage::Disk>(
                                                    static_cast<std::size_t>(copies), testimage::demoDisk('A')))
                                              : testimage::demoImage();
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    // fclose comes first in the test so that the file is closed even after a short write. It also
    // flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) {
        std::perror(path);
        return 1;
    }
    std::error_code error;
    // With an error code, a failed lookup does not throw; the message then shows the path as
    // typed.
    const std::filesystem::path where = std::filesystem::absolute(path, error);
    const std::string what = copies > 0 ? std::to_string(copies) + " copies of Disk A" : "Disk A, Disk B and Disk C";
    const std::string shown = error ? std::string(path) : where.u8string();
    std::printf("make_demo_image: wrote %s: %s, %zu bytes\n", shown.c_str(), what.c_str(), image.size());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
