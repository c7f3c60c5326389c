// The two programs' entry routines, as the page calls them: over an image in
// the in-memory file system, with standard output and standard error going to
// files there, so that the page gets their bytes exactly as a console would.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "d88/d88_image.h"
#include "d88/d88_limits.h"
#include "diskfs/file_system.h"
#include "tool/common/catalogue.h"
#include "tool/d88cut/run.h"
#include "tool/d88info/run/collection_run.h"
#include "tool/d88info/run/info_run.h"
#include "tool/d88info/run/outcome_writer.h"
#include "tool/d88info/walk/archive_walk.h"

// How far a run over a collection has come, to the page's worker where it
// listens (a function d88cutProgress of its own): the page shows it, and can
// end the worker.
EM_JS(void, tellProgress, (double written, double found, double bytes), {
    if (typeof globalThis.d88cutProgress == "function") globalThis.d88cutProgress(written, found, bytes);
});

namespace {

void progressToPage(long written, long found, std::uint64_t bytes) {
    tellProgress(static_cast<double>(written), static_cast<double>(found), static_cast<double>(bytes));
}

// What the page's runs work on, for all the page's life, as each program's
// main has its own.
D88Image pageImage;
std::uint8_t pageBuffer[kTransferBufferSize];

int cutRun(int argc, char** argv) { return runD88Cut(argc, argv, pageImage, pageBuffer); }
int infoRun(int argc, char** argv) {
    watchProgress(progressToPage);
    return runD88Info(argc, argv, pageImage);
}

// Where the page puts the image (under the name the user chose) and takes the
// outputs from; the console streams go beside it.
constexpr char kWorkDirectory[] = "/work/out";
constexpr char kStandardOutput[] = "/work/stdout";
constexpr char kStandardError[] = "/work/stderr";
// Where a file of a disk's file system is put for the page.
constexpr char kFileBytes[] = "/work/file";

// Runs `entry` with the arguments of `line` (separated by a 0x01 byte, since
// any other byte may stand in a file name), with the console streams in the
// files above; returns its status.
int runWithConsole(int (*entry)(int, char**), const char* line, const char* directory = kWorkDirectory) {
    std::vector<std::string> args;
    std::string current;
    for (const char* p = line;; ++p) {
        if (*p == '\x01' || *p == '\0') {
            args.push_back(current);
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (chdir(directory) != 0) return 125;
    std::fflush(stdout);
    std::fflush(stderr);
    if (std::freopen(kStandardOutput, "wb", stdout) == nullptr ||
        std::freopen(kStandardError, "wb", stderr) == nullptr) {
        return 125;
    }
    const int status = entry(static_cast<int>(args.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    // Out of the folder again: the page empties and removes it for the next
    // collection, which a folder still current would refuse.
    if (chdir("/") != 0) return 125;
    return status;
}

}  // namespace

extern "C" {

// d88cut with the arguments of `line`; the files are in /work/out.
EMSCRIPTEN_KEEPALIVE int d88cutWebCut(const char* line) { return runWithConsole(cutRun, line); }

// d88info with the arguments of `line`.
EMSCRIPTEN_KEEPALIVE int d88cutWebInfo(const char* line) { return runWithConsole(infoRun, line); }

// d88info with the arguments of `line`, run in `directory` (a collection's
// folder, so that its paths are shown as the user's own).
EMSCRIPTEN_KEEPALIVE int d88cutWebInfoIn(const char* directory, const char* line) {
    return runWithConsole(infoRun, line, directory);
}

// Whether the collection's walk takes the file `name`, which begins with the
// `count` bytes at `bytes`, as an archive.
EMSCRIPTEN_KEEPALIVE int d88cutWebTakenAsArchive(const char* name, const std::uint8_t* bytes, int count) {
    return takenAsArchive(name, bytes, static_cast<std::size_t>(count < 0 ? 0 : count)) ? 1 : 0;
}

// The bytes of file `index` (as d88info --files lists the disk's files,
// deleted ones left out) of disk `disk` of the image at `path`, into
// /work/file: 0 where the file is whole and written; 1 where it is not whole
// and `salvage` wrote what was read, `fill` in place of what was not; 2
// where it is not whole and nothing was written; 3 where there is no such
// file (or it is a folder, or the image cannot be read). With `textEof`, an
// ASCII file ends before its first 0x1A.
EMSCRIPTEN_KEEPALIVE int d88cutWebFile(const char* path, int disk, int index, int salvage, int fill, int textEof) {
    std::remove(kFileBytes);
    D88Image image;
    if (!image.open(path) || !image.selectDisk(disk)) return 3;
    FileSystemListing listing;
    if (!readFileSystem(image, nullptr, listing)) return 3;
    std::vector<const DiskFile*> shown;
    for (const DiskFile& f : listing.files) {
        if (!f.deleted) shown.push_back(&f);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= shown.size() ||
        shown[static_cast<std::size_t>(index)]->folder) {
        return 3;
    }
    const DiskFile& file = *shown[static_cast<std::size_t>(index)];
    if (!file.whole() && salvage == 0) return 2;
    const std::vector<std::uint8_t> bytes =
        fileBytes(image, listing, file, static_cast<std::uint8_t>(std::clamp(fill, 0, 255)), textEof != 0);
    std::FILE* out = std::fopen(kFileBytes, "wb");
    if (out == nullptr) return 3;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) return 3;
    return file.whole() ? 0 : 1;
}

// The first byte the reader never reads, for the page to read no further.
EMSCRIPTEN_KEEPALIVE double d88cutWebReadLimit() { return static_cast<double>(kReadLimit); }
}
