#ifndef D88_IMAGE_FILE_H
#define D88_IMAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Read-only positioned access to the image file. Positions are unsigned 64-bit,
// so an offset plus a size never wraps. A seek that fails leaves the file
// without a position: every read then delivers nothing until the next
// successful seekTo, so bytes from the wrong place can never be taken as data.
class ImageFile {
public:
    ImageFile() = default;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile() { close(); }

    bool open(const char* path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    bool seekTo(std::uint64_t position);
    bool skip(std::uint32_t count);
    // Returns the number of bytes that arrived; fewer than count at the end of
    // the file or after a read error.
    std::size_t read(std::uint8_t* dest, std::size_t count);
    // True when a read failed for another reason than the end of the file.
    bool readFailed() const { return file_ != nullptr && std::ferror(file_) != 0; }

private:
    std::FILE* file_ = nullptr;
    bool positioned_ = false;
};

#endif
