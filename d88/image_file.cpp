#include "image_file.h"

#include <climits>

bool ImageFile::open(const char* path) {
    close();
    file_ = std::fopen(path, "rb");
    positioned_ = file_ != nullptr;
    return file_ != nullptr;
}

void ImageFile::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    positioned_ = false;
}

bool ImageFile::seekTo(std::uint64_t position) {
    positioned_ = file_ != nullptr && position <= static_cast<std::uint64_t>(LONG_MAX) &&
                  std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
    return positioned_;
}

bool ImageFile::skip(std::uint32_t count) {
    positioned_ = positioned_ && std::fseek(file_, static_cast<long>(count), SEEK_CUR) == 0;
    return positioned_;
}

std::size_t ImageFile::read(std::uint8_t* dest, std::size_t count) {
    if (!positioned_ || count == 0) return 0;
    return std::fread(dest, 1, count, file_);
}
