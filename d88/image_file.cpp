#include "image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

bool ImageFile::open(const char* path) {
    std::FILE* stream = openForReading(path);
    // The window does the buffering; the C library's own buffer would only
    // copy every byte once more.
    if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
    return adopt(stream);
}

bool ImageFile::adopt(std::FILE* stream) {
    close();
    if (stream == nullptr) return false;
    status_ = statusOfStream(stream);
    if (!canSeek(stream)) {
        std::FILE* copy = copyToTemporary(stream);
        const int reason = errno;
        std::fclose(stream);
        errno = reason;
        if (copy == nullptr) return false;
        stream = copy;
    }
    file_ = stream;
    position_ = 0;
    positioned_ = true;
    readError_ = 0;
    readFailures_ = 0;
    return true;
}

std::FILE* ImageFile::copyToTemporary(std::FILE* stream) {
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr) return nullptr;
    // Whole windows go out at once; a second buffer would only copy them again.
    std::setvbuf(copy, nullptr, _IONBF, 0);
    std::uint64_t copied = 0;
    std::size_t got;
    while (copied < kReadLimit &&
           (got = std::fread(window_, 1,
                             static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, kReadLimit - copied)),
                             stream)) > 0) {
        if (std::fwrite(window_, 1, got, copy) != got) break;
        copied += got;
    }
    if (std::ferror(stream) != 0 || std::ferror(copy) != 0 || std::fseek(copy, 0, SEEK_SET) != 0) {
        const int reason = errno;
        std::fclose(copy);
        errno = reason;
        return nullptr;
    }
    return copy;
}

void ImageFile::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    status_ = FileStatus{};
    positioned_ = false;
    discardWindow();
}

void ImageFile::discardWindow() {
    windowStart_ = 0;
    windowLength_ = 0;
    endKnown_ = false;
}

bool ImageFile::seekTo(std::uint64_t position) {
    position_ = position;
    positioned_ = file_ != nullptr && position <= kLargestFilePosition;
    return positioned_;
}

bool ImageFile::skip(std::uint32_t count) {
    position_ += count;
    positioned_ = positioned_ && position_ <= kLargestFilePosition;
    return positioned_;
}

std::size_t ImageFile::fillSize() const {
    const std::uint64_t windowEnd = windowStart_ + windowLength_;
    const bool goesOn = windowLength_ > 0 && position_ >= windowEnd && position_ - windowEnd < windowLength_;
    const std::size_t size = goesOn ? kWindowSize : kFarFillSize;
    return static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadLimit - position_));
}

bool ImageFile::fillWindow() {
    if (endKnown_ && position_ >= end_) return false;
    if (position_ >= kReadLimit) return false;
    const std::size_t size = fillSize();
    windowStart_ = position_;
    bool failed = false;
    windowLength_ = readAt(file_, position_, window_, size, failed);
    // A fill that fails after some bytes ends the window there: the failure
    // counts once a read needs the bytes it could not give, when a fill from
    // there fails at once. So a bad spot just past what a walk needs fails
    // no read.
    if (failed && windowLength_ == 0) {
        noteReadError(errno);
        lastReadFailed_ = true;
    } else if (!failed && windowLength_ < size) {
        endKnown_ = true;
        end_ = windowStart_ + windowLength_;
    }
    return windowLength_ > 0;
}

void ImageFile::noteReadError(int error) {
    ++readFailures_;
    // A library that failed without saying why still failed.
    if (readError_ == 0) readError_ = error != 0 ? error : EIO;
}

std::size_t ImageFile::read(std::uint8_t* dest, std::size_t count) {
    lastReadFailed_ = false;
    std::size_t copied = 0;
    while (positioned_ && copied < count) {
        if (!windowHolds(position_, 1) && !fillWindow()) break;
        const std::size_t offset = static_cast<std::size_t>(position_ - windowStart_);
        const std::size_t piece = std::min(count - copied, windowLength_ - offset);
        std::memcpy(dest + copied, window_ + offset, piece);
        copied += piece;
        position_ += piece;
    }
    return copied;
}

bool ImageFile::size(std::uint64_t& bytes) {
    if (file_ == nullptr) return false;
    const FileStatus status = statusOfStream(file_);
    if (status.regular) {
        bytes = status.size;
        return true;
    }
    // A stream with no file under it: ask it for its end.
    if (std::fseek(file_, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file_);
    if (end < 0) return false;
    bytes = static_cast<std::uint64_t>(end);
    return true;
}
