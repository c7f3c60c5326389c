// Writes the seed corpora of the fuzz targets: DIR/run holds the seed and
// regression images as they are, DIR/reader the same behind the reader
// target's parameter bytes.
#include <filesystem>

#include "fuzz/reader_parameters.h"
#include "fuzz/seed_images.h"
#include "tests/support/scratch_dir.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "run");
    std::filesystem::create_directories(dir / "reader");
    auto images = seedImages();
    for (auto& regression : regressionImages()) images.push_back(std::move(regression));
    for (const auto& [name, image] : images) {
        testimage::writeFile(dir / "run" / name, image);
        for (const auto& [variant, parameters] : seedParameterSets()) {
            testimage::Bytes input(parameters.begin(), parameters.end());
            input.insert(input.end(), image.begin(), image.end());
            testimage::writeFile(dir / "reader" / (name + "-" + variant), input);
        }
    }
    return 0;
}
