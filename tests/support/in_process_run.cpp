/*
 * Calls the cutter's entry routine inside the test's own process and gathers the files it leaves.
 * A run switches the current directory and both output streams, which belong to the whole process,
 * and then puts them back, so runs must not overlap in several threads.
 */
#include "tests/support/in_process_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/platform.h"
#include "tests/support/scratch_dir.h"
#include "tool/common/catalogue.h"
#include "tool/d88cut/run.h"

namespace sweep {

namespace {

// Points a standard stream at /dev/null while alive.
class Silenced {
public:
    // Flushing first sends text that is already buffered to the real stream; the duplicate keeps
    // that target open for the destructor.
    Silenced(std::FILE* stream, int fd) : stream_(stream), fd_(fd) {
        std::fflush(stream_);
        saved_ = dup(fd_);
        const int null = open(testimage::nullDevice(), O_WRONLY);
        if (saved_ < 0 || null < 0 || dup2(null, fd_) < 0) throw std::runtime_error("cannot silence a stream");
        close(null);
    }
    ~Silenced() {
        // Flushed before the descriptor is switched back, or text the run left in the buffer would
        // reach the real output.
        std::fflush(stream_);
        std::clearerr(stream_);
        dup2(saved_, fd_);
        close(saved_);
    }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

private:
    std::FILE* stream_;
    int fd_;
    int saved_;
};

}  // namespace

int runInProcess(const std::filesystem::path& image, const std::filesystem::path& cwd) {
    // One reader serves every call of this overload, so each run reuses the object the last one
    // left.
    static D88Image reader;
    return runInProcess(image, cwd, reader);
}

int runInProcess(const std::filesystem::path& image, const std::filesystem::path& cwd, D88Image& reader) {
    static std::uint8_t buffer[kTransferBufferSize];
    const std::filesystem::path home = std::filesystem::current_path();
    // From here on a relative `image` is looked up in `cwd`, not in the caller's directory.
    std::filesystem::current_path(cwd);
    std::string program = "d88cut";
    std::string path = image.string();
    char* argv[] = {program.data(), path.data(), nullptr};
    int status;
    {
        const Silenced out(stdout, 1);
        const Silenced err(stderr, 2);
        status = runD88Cut(2, argv, reader, buffer);
    }
    std::filesystem::current_path(home);
    return status;
}

std::map<std::string, testimage::Bytes> takeFiles(const std::filesystem::path& dir) {
    auto files = testimage::directoryContents(dir);
    for (const auto& [name, bytes] : files) std::filesystem::remove_all(dir / name);
    return files;
}

const std::set<std::string>& allCatalogueNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> all = {"DRIVER"};
        char name[8];
        // The comma formats the name before insert copies it. The ranges give MUS100 to MUS108,
        // MUS200 to MUS206 and MUS300 to MUS309: 9, 7 and 10 names, with DRIVER 27.
        for (int i = 0; i <= 8; ++i) all.insert((std::snprintf(name, sizeof name, "MUS1%02d", i), name));
        for (int i = 0; i <= 6; ++i) all.insert((std::snprintf(name, sizeof name, "MUS2%02d", i), name));
        for (int i = 0; i <= 9; ++i) all.insert((std::snprintf(name, sizeof name, "MUS3%02d", i), name));
        return all;
    }();
    return names;
}

}  // namespace sweep
