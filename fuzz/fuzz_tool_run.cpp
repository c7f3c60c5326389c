// Fuzzes the whole run: the tool's entry routine on the input image, without a
// letter and with one, in a scratch directory emptied after every run. The run
// must end with status 0, create nothing but the catalogue's names, and every
// file, taken 256 bytes at a time, must consist of pieces of the image.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "d88/d88_image.h"
#include "fuzz/run_scratch.h"
#include "tool/common/catalogue.h"
#include "tool/d88cut/run.h"

namespace fs = std::filesystem;

namespace {

using fuzz_run::require;

fs::path imagePath;
std::set<std::string> catalogueNames;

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
    imagePath = fuzz_run::enterScratch(pattern) / "image.d88";
    for (const DiskCatalogue& disk : kKnownDisks) {
        CatalogueFile file;
        for (int i = 0; catalogueFile(disk, i, file); ++i) catalogueNames.insert(file.name);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_run::writeImage(imagePath, data, size);

    std::string program = "d88cut";
    std::string path = imagePath.string();
    std::string letter(1, "abc"[size % 3]);
    char* withoutLetter[] = {program.data(), path.data(), nullptr};
    char* withLetter[] = {program.data(), path.data(), letter.data(), nullptr};
    static D88Image image;
    static std::uint8_t buffer[kTransferBufferSize];
    require(runD88Cut(2, withoutLetter, image, buffer) == 0, "exit status of a run without a letter");
    checkOutputs(data, size);
    require(runD88Cut(3, withLetter, image, buffer) == 0, "exit status of a run with a letter");
    checkOutputs(data, size);
    return 0;
}
