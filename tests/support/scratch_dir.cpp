#include "tests/support/scratch_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace testimage {

ScratchDir::ScratchDir() {
    // A name no other directory has: create_directory is false for one that
    // exists, so two tests never share one.
    static std::mt19937_64 random(std::random_device{}());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("d88cut-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
    // The overload with an error_code reports a failed removal there instead of throwing, since an
    // exception leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchDir::write(const std::string& name, const Bytes& bytes) const {
    // Names are UTF-8, also where the system's own names are not.
    const std::filesystem::path file = path_ / std::filesystem::u8path(name);
    writeFile(file, bytes);
    return file;
}

Bytes readFile(const std::filesystem::path& path) {
    // In pieces, not a byte at a time: the tests read back files of many
    // megabytes, in builds without optimisation too.
    std::ifstream in(path, std::ios::binary);
    Bytes bytes;
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        bytes.insert(bytes.end(), piece, piece + in.gcount());
    }
    return bytes;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::map<std::string, Bytes> directoryContents(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().u8string();
        // is_regular_file() follows a symbolic link, so the second test is what gives a link to a
        // file the marker and not the bytes of its target.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            contents[name] = readFile(entry.path());
        } else {
            const std::string marker = "<not a regular file>";
            contents[name] = Bytes(marker.begin(), marker.end());
        }
    }
    return contents;
}

}  // namespace testimage
