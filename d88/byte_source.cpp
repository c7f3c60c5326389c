/*
 * Turns bytes in memory, a path or an open stream into one positioned-read interface. A path is
 * opened and handed on to the stream factory, which first looks at whether the stream can seek;
 * one that can't is drained into a temporary file, and that file takes its place. From then on the
 * source object owns the stream and closes it when destroyed. Failures come back as a null
 * pointer, so errno is kept intact across the clean-up calls.
 */
#include "d88/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace {

class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) override {
        failed = false;
        // Reading at or past the end is no failure, just 0 bytes; the test also keeps the
        // subtraction below from wrapping. With 100 bytes held, a read of 32 at 90 gives 10.
        if (position >= size_) return 0;
        const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position));
        std::memcpy(dest, data_ + position, got);
        return got;
    }
    bool length(std::uint64_t& bytes) const override {
        bytes = size_;
        return true;
    }
    bool lengthIsReadable() const override { return true; }
    FileStatus status() const override { return FileStatus{}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

class StreamSource : public ByteSource {
public:
    StreamSource(std::FILE* stream, const FileStatus& status) : stream_(stream), status_(status) {}
    ~StreamSource() override { std::fclose(stream_); }
    // A copy would close the same stream a second time.
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;

    std::size_t readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) override {
        // The `::` is needed: without it the name finds this member, not the free function.
        return ::readAt(stream_, position, dest, count, failed);
    }
    bool length(std::uint64_t& bytes) const override {
        // Asked afresh at each call, so a file that has grown or shrunk gives its present length.
        const FileStatus now = statusOfStream(stream_);
        if (now.regular) {
            bytes = now.size;
            return true;
        }
        // A stream with no file under it: ask it for its end.
        if (std::fseek(stream_, 0, SEEK_END) != 0) return false;
        const long end = std::ftell(stream_);
        // Tested while still signed: -1 cast to unsigned would pass for a huge length.
        if (end < 0) return false;
        bytes = static_cast<std::uint64_t>(end);
        return true;
    }
    bool lengthIsReadable() const override { return statusOfStream(stream_).regular; }
    FileStatus status() const override { return status_; }
    FileStatus statusNow() const override { return statusOfStream(stream_); }

private:
    std::FILE* stream_;
    FileStatus status_;  // of the stream as opened: for a copy, the original's
};

// Copies what is left of `stream` into a temporary file, which it returns at
// position 0; nullptr when a read or a write fails.
std::FILE* copyToTemporary(std::FILE* stream, std::uint64_t limit) {
    std::vector<std::uint8_t> piece;
    try {
        piece.resize(32768);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    }
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr) return nullptr;
    // Whole pieces go out at once; a second buffer would only copy them again.
    std::setvbuf(copy, nullptr, _IONBF, 0);
    std::uint64_t copied = 0;
    std::size_t got;
    // The limit caps each request: with 40000, reads of 32768 and then 7232 bytes. A read of 0
    // means the end or an error, told apart after the loop.
    while (copied < limit &&
           (got = std::fread(piece.data(), 1,
                             static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), limit - copied)), stream)) >
               0) {
        if (std::fwrite(piece.data(), 1, got, copy) != got) break;
        copied += got;
    }
    if (std::ferror(stream) != 0 || std::ferror(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0) {
        // fclose may change errno, and the caller needs the first cause.
        const int reason = errno;
        std::fclose(copy);
        errno = reason;
        return nullptr;
    }
    return copy;
}

}  // namespace

std::unique_ptr<ByteSource> memorySource(const std::uint8_t* data, std::size_t size) {
    return std::unique_ptr<ByteSource>(new (std::nothrow) MemorySource(data, size));
}

std::unique_ptr<ByteSource> fileSource(const char* path, std::uint64_t copyLimit) {
    std::FILE* stream = openForReading(path);
    // The C library's own buffer would only copy every byte once more.
    if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
    return streamSource(stream, copyLimit);
}

std::unique_ptr<ByteSource> streamSource(std::FILE* stream, std::uint64_t copyLimit) {
    if (stream == nullptr) return nullptr;
    // Taken before a copy can replace the stream, so it describes the original.
    const FileStatus status = statusOfStream(stream);
    if (!canSeek(stream)) {
        std::FILE* copy = copyToTemporary(stream, copyLimit);
        const int reason = errno;
        // The original is done with whether or not the copy succeeded.
        std::fclose(stream);
        errno = reason;
        if (copy == nullptr) return nullptr;
        stream = copy;
    }
    std::unique_ptr<ByteSource> source(new (std::nothrow) StreamSource(stream, status));
    if (source == nullptr) {
        // No source was made to own the stream, so it's closed here.
        std::fclose(stream);
        errno = ENOMEM;
    }
    return source;
}
