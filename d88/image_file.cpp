/*
 * Serves positioned reads from the pieces its owner holds, else from a cached window, else by
 * filling a window from the byte source. Opening by path, stream or source ends in the same adopt,
 * which starts the state afresh; seekTo then sets the position and readFrom advances it piece by
 * piece. Fills note the ranges they fetched, the end of the file and failures, and later fills use
 * the first two to decide how much to ask for.
 */
#include "d88/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

ReadStatus ImageFile::open(const char* path) { return adopt(fileSource(path, kReadLimit)); }

ReadStatus ImageFile::adopt(std::FILE* stream) { return adopt(streamSource(stream, kReadLimit)); }

ReadStatus ImageFile::adopt(std::unique_ptr<ByteSource> source) {
    // Saved before close, since releasing the former source may change the errno that the maker of
    // a null source left.
    const int reason = errno;
    close();
    if (source == nullptr) return ReadStatus::failed(reason);
    status_ = source->status();
    source_ = std::move(source);
    position_ = 0;
    positioned_ = true;
    // Reset here and not in close, so the failures of a closed image can still be asked for until
    // another source is adopted.
    readError_ = 0;
    readFailures_ = 0;
    return ReadStatus();
}

void ImageFile::close() {
    source_.reset();
    status_ = FileStatus{};
    positioned_ = false;
    fetched_.clear();
    heldCount_ = 0;
    discardWindow();
}

void ImageFile::discardWindow() {
    for (Window& w : windows_) {
        w.start = 0;
        w.length = 0;
        w.used = 0;
    }
    last_ = 0;
    endKnown_ = false;
}

bool ImageFile::seekTo(std::uint64_t position) {
    position_ = position;
    positioned_ = source_ != nullptr && position <= kLargestFilePosition;
    return positioned_;
}

std::size_t ImageFile::fillSize() const {
    const Window& last = windows_[last_];
    const std::uint64_t windowEnd = last.start + last.length;
    // A position counts as going on when it lies less than one window length past the last
    // window's end. After a fill of 4096 bytes at 0, position 5000 is 904 past the end and asks
    // for 32768 bytes; position 9000 is 4904 past it and asks for 4096.
    const bool goesOn = last.length > 0 && position_ >= windowEnd && position_ - windowEnd < last.length;
    const std::size_t size = goesOn ? kWindowSize : kFarFillSize;
    return static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadLimit - position_));
}

const ImageFile::Window* ImageFile::fillWindow(std::size_t most) {
    if (endKnown_ && position_ >= end_) return nullptr;
    if (position_ >= kReadLimit) return nullptr;
    std::uint64_t nextHeld = UINT64_MAX;
    heldAt(position_, nextHeld);
    // Up to the next byte fetched before, or held: never a byte twice for
    // read-ahead's sake.
    const std::uint64_t stop = std::min(nextHeld, fetched_.nextAfter(position_));
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::min(fillSize(), most), stop - position_));
    int slot = 0;
    // A window never filled, or discarded, has used 0, while stamps from clock_ start at 1, so
    // such windows are taken before any with bytes worth keeping.
    for (int i = 1; i < kWindows; ++i) {
        if (windows_[i].used < windows_[slot].used) slot = i;
    }
    Window& w = windows_[slot];
    last_ = slot;
    w.start = position_;
    w.used = ++clock_;
    // A source may give less than asked at once: only nothing is its end.
    bool failed = false;
    w.length = 0;
    while (w.length < size && !failed) {
        const std::size_t got = source_->readAt(position_ + w.length, w.bytes + w.length, size - w.length, failed);
        if (got == 0) break;
        w.length += got;
    }
    fetched_.add(w.start, w.start + w.length);
    // A fill that fails after some bytes ends the window there: the failure
    // counts once a read needs the bytes it could not give, when a fill from
    // there fails at once. So a bad spot just past what a walk needs fails
    // no read.
    if (failed && w.length == 0) {
        noteReadError(errno);
        lastReadFailed_ = true;
    } else if (!failed && w.length < size) {
        endKnown_ = true;
        end_ = w.start + w.length;
    }
    return w.length > 0 ? &w : nullptr;
}

void ImageFile::noteReadError(int error) {
    ++readFailures_;
    // A library that failed without saying why still failed.
    if (readError_ == 0) readError_ = error != 0 ? error : EIO;
}

std::size_t ImageFile::read(std::uint8_t* dest, std::size_t count) { return readFrom(dest, count, false); }

std::size_t ImageFile::readExactly(std::uint8_t* dest, std::size_t count) { return readFrom(dest, count, true); }

std::size_t ImageFile::readFrom(std::uint8_t* dest, std::size_t count, bool exactly) {
    lastReadFailed_ = false;
    std::size_t copied = 0;
    while (positioned_ && copied < count) {
        std::uint64_t nextHeld = UINT64_MAX;
        const Held* held = heldAt(position_, nextHeld);
        const std::uint8_t* from = nullptr;
        std::size_t available = 0;
        if (held != nullptr) {
            const auto offset = static_cast<std::size_t>(position_ - held->position);
            from = held->bytes + offset;
            available = held->count - offset;
        } else {
            const Window* w = windowAt(position_, 1);
            if (w == nullptr && (w = fillWindow(exactly ? count - copied : kWindowSize)) == nullptr) break;
            windows_[w - windows_].used = ++clock_;
            const auto offset = static_cast<std::size_t>(position_ - w->start);
            from = w->bytes + offset;
            // Cut at the next held piece, so that the following round takes those bytes from the
            // owner's copy even where the window has them too.
            available = static_cast<std::size_t>(std::min<std::uint64_t>(w->length - offset, nextHeld - position_));
        }
        const std::size_t piece = std::min(count - copied, available);
        std::memcpy(dest + copied, from, piece);
        copied += piece;
        position_ += piece;
    }
    return copied;
}

void ImageFile::hold(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) {
    if (heldCount_ == kMaxHeld || count == 0) return;
    if (heldCount_ > 0) {
        const Held& last = held_[heldCount_ - 1];
        // Dropping pieces that overlap or come out of order keeps held_ sorted, which the binary
        // search in heldAt relies on.
        if (position < last.position + last.count) return;
    }
    held_[heldCount_++] = Held{position, bytes, count};
}

// Finds the first piece that starts after the position; only the one before it can contain the
// position. With 688-byte pieces at 0 and 1000, position 700 sets next to 1000 and returns
// nullptr, as 700 is past the first piece's end.
const ImageFile::Held* ImageFile::heldAt(std::uint64_t position, std::uint64_t& next) const {
    const Held* end = held_ + heldCount_;
    const Held* after =
        std::upper_bound(held_, end, position, [](std::uint64_t p, const Held& h) { return p < h.position; });
    next = after == end ? UINT64_MAX : after->position;
    if (after == held_) return nullptr;
    const Held* at = after - 1;
    return position - at->position < at->count ? at : nullptr;
}

bool ImageFile::size(std::uint64_t& bytes) { return source_ != nullptr && source_->length(bytes); }

bool ImageFile::regularSize(std::uint64_t& bytes) const {
    // Stricter than size: a length that reads would not match is refused.
    return source_ != nullptr && source_->lengthIsReadable() && source_->length(bytes);
}
