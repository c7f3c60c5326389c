#ifndef FUZZ_RUN_SCRATCH_H
#define FUZZ_RUN_SCRATCH_H

// What the whole-run targets share: a scratch directory made once, holding the
// image each input is written to and the directory the runs write into (made
// current), removed when the fuzzer ends; and the check that ends a run at the
// first broken property.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz_run {

inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// Makes the scratch directory from a mkdtemp pattern and enters its "out".
inline std::filesystem::path enterScratch(char* pattern) {
    static std::filesystem::path scratch;
    const char* base = mkdtemp(pattern);
    if (base == nullptr) std::abort();
    scratch = base;
    std::filesystem::create_directory(scratch / "out");
    std::filesystem::current_path(scratch / "out");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
    return scratch;
}

// Writes one input whole as the image the runs read.
inline void writeImage(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) std::abort();
}

}  // namespace fuzz_run

#endif
