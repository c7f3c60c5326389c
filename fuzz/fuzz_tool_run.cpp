// Fuzzes the whole run: the tool's entry routine on the input image, without a
// letter and with one, in a scratch directory emptied after every run. The run
// must end with status 0, create nothing but the catalogue's names, and every
// file, taken 256 bytes at a time, must consist of pieces of the image.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "catalogue.h"
#include "program_state.h"
#include "run.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch;
fs::path imagePath;
std::set<std::string> catalogueNames;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

void checkOutputs(const std::uint8_t* image, std::size_t size) {
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        require(entry.is_regular_file(), "an output that is not a regular file");
        require(catalogueNames.count(entry.path().filename().string()) == 1, "a file that is not in the catalogue");
        std::FILE* in = std::fopen(entry.path().c_str(), "rb");
        require(in != nullptr, "an output that cannot be read back");
        std::uint8_t piece[256];
        std::size_t got;
        while ((got = std::fread(piece, 1, sizeof piece, in)) > 0) {
            require(memmem(image, size, piece, got) != nullptr, "output bytes that are not in the image");
        }
        std::fclose(in);
        fs::remove(entry.path());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/d88cut-fuzz-XXXXXX";
    const char* base = mkdtemp(pattern);
    if (base == nullptr) std::abort();
    scratch = base;
    imagePath = scratch / "image.d88";
    fs::create_directory(scratch / "out");
    fs::current_path(scratch / "out");
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    });
    for (const DiskCatalogue& disk : kKnownDisks) {
        CatalogueFile file;
        for (int i = 0; catalogueFile(disk, i, file); ++i) catalogueNames.insert(file.name);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(imagePath.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) std::abort();

    std::string program = "d88cut";
    std::string path = imagePath.string();
    std::string letter(1, "abc"[size % 3]);
    char* withoutLetter[] = {program.data(), path.data(), nullptr};
    char* withLetter[] = {program.data(), path.data(), letter.data(), nullptr};
    require(runD88Cut(2, withoutLetter) == 0, "exit status of a run without a letter");
    checkOutputs(data, size);
    require(runD88Cut(3, withLetter) == 0, "exit status of a run with a letter");
    checkOutputs(data, size);
    ::image.open(nullptr);
    return 0;
}
