#ifndef D88_IMAGE_FILE_H
#define D88_IMAGE_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "d88/byte_source.h"
#include "d88/d88_layout.h"
#include "d88/d88_limits.h"
#include "d88/read_ranges.h"
#include "d88/read_status.h"
#include "platform/platform_file.h"

// Read-only positioned access to the image file, through windows of the file
// held inside the object. A walk over a track seeks once per record header;
// within a window those seeks only move a number, so walking a whole track
// costs no system call beyond the read that filled the window. A read that goes
// on past the window fills a whole window; one far from it (another track, a
// header behind data larger than the window) fills only a small piece, so a
// walk over large records reads about what it passes. The last kWindows
// windows stay, so that a walk that goes back a little (a track stored out of
// order, a damaged chain that meets bytes another walk read) finds its bytes
// without reading them again.
//
// Read-ahead never fetches a byte that an earlier read fetched (ReadRanges),
// and pieces the owner keeps (the disk headers) are read from its copy: so a
// byte is read from the file twice only where it is needed twice and the
// window no longer holds it.
//
// No byte at or beyond kReadLimit is ever read: it reads as the end of the
// file, from a file and from a copied stream alike.
//
// Positions are unsigned 64-bit, so an offset plus a size never wraps. A
// position the C library cannot seek to leaves the file without a position:
// every read then delivers nothing until the next successful seekTo, so bytes
// from the wrong place are never taken as data.
//
// A stream that cannot be sought (a pipe, a FIFO, a terminal) is copied once
// into an unnamed temporary file, removed by the system when the process ends,
// and read from there; a file that can be sought is never copied. The copy
// stops at kReadLimit, and the rest of the stream is left unread.
class ImageFile {
public:
    // Holds several tracks of 16 records of 256 bytes with their headers (4352
    // bytes a track).
    static constexpr std::size_t kWindowSize = 32768;
    static constexpr int kWindows = 8;
    // What a fill far from the window takes: a track's first records.
    static constexpr std::size_t kFarFillSize = 4096;
    static constexpr std::uint64_t kReadLimit = ::kReadLimit;

    ImageFile() = default;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile() { close(); }

    ReadStatus open(const char* path);
    // Takes over a stream opened for reading (streamSource); fails for a null
    // stream, or for one that cannot be sought and cannot be copied whole
    // either.
    ReadStatus adopt(std::FILE* stream);
    // Takes over a source of bytes; fails for none, with the reason that
    // its maker left in errno.
    ReadStatus adopt(std::unique_ptr<ByteSource> source);
    void close();
    bool isOpen() const { return source_ != nullptr; }

    bool seekTo(std::uint64_t position);
    // Returns the number of bytes that arrived; fewer than count at the end of
    // the file or after a read error.
    std::size_t read(std::uint8_t* dest, std::size_t count);
    // The same, fetching no byte beyond the `count` asked for: for bytes that
    // are kept elsewhere once read.
    std::size_t readExactly(std::uint8_t* dest, std::size_t count);
    // From now on, reads of the `count` bytes at `position` are served from
    // `bytes`, which the caller keeps unchanged while the file is open. Pieces
    // are held in rising order of position, at most kMaxHeld of them.
    static constexpr int kMaxHeld = kMaxDisks + 1;
    void hold(std::uint64_t position, const std::uint8_t* bytes, std::size_t count);
    // The length of the file; false when it cannot be told.
    bool size(std::uint64_t& bytes);
    // The length where it is what reads get (a regular file, a copied stream,
    // bytes in memory); false for any other.
    bool regularSize(std::uint64_t& bytes) const;
    // True once a read failed for another reason than the end of the file.
    bool readFailed() const { return readError_ != 0; }
    // How many reads have failed since the file was opened.
    long readFailures() const { return readFailures_; }
    // Whether the last read failed for another reason than the end of the file.
    bool lastReadFailed() const { return lastReadFailed_; }
    // The reason (an errno value) of the first read that failed for another
    // reason than the end of the file since the file was opened; 0 for none.
    int readError() const { return readError_; }
    // The file that was opened, as it was when it was opened: for a copied
    // stream, the stream's own file, not the copy.
    const FileStatus& status() const { return status_; }
    // The `count` bytes at `position` where a window holds them, without a
    // copy; nullptr where none does (then read them).
    const std::uint8_t* windowBytes(std::uint64_t position, std::size_t count) const {
        const Window* w = source_ != nullptr ? windowAt(position, count) : nullptr;
        return w != nullptr ? w->bytes + (position - w->start) : nullptr;
    }
    // Forgets the windows, so that the next read asks the file again.
    void discardWindow();

private:
    struct Window {
        std::uint64_t start = 0;
        std::size_t length = 0;
        std::uint64_t used = 0;  // when a read last took bytes of it
        std::uint8_t bytes[kWindowSize];
    };
    // The window that holds the `count` bytes at `position`, or nullptr.
    const Window* windowAt(std::uint64_t position, std::size_t count) const {
        for (const Window& w : windows_) {
            if (position >= w.start && position - w.start <= w.length && w.length - (position - w.start) >= count) {
                return &w;
            }
        }
        return nullptr;
    }
    struct Held {
        std::uint64_t position;
        const std::uint8_t* bytes;
        std::size_t count;
    };
    std::size_t readFrom(std::uint8_t* dest, std::size_t count, bool exactly);
    // The held piece at `position`, or nullptr; `next` is the position of the
    // first one after it (UINT64_MAX for none).
    const Held* heldAt(std::uint64_t position, std::uint64_t& next) const;
    // Fills the window used longest ago at the position, with at most `most`
    // bytes; nullptr when nothing arrived.
    const Window* fillWindow(std::size_t most);
    std::size_t fillSize() const;
    void noteReadError(int error);
    // Copies what is left of `stream` into a temporary file, which it returns
    // at position 0; nullptr when a read or a write fails.

    std::unique_ptr<ByteSource> source_;
    FileStatus status_;
    std::uint64_t position_ = 0;
    bool positioned_ = false;
    int readError_ = 0;
    bool lastReadFailed_ = false;
    long readFailures_ = 0;

    int last_ = 0;  // the window filled last, whose end a walk goes on from
    std::uint64_t clock_ = 0;
    // Known end of the file: a fill that came up short found it.
    bool endKnown_ = false;
    std::uint64_t end_ = 0;
    ReadRanges fetched_;
    Held held_[kMaxHeld] = {};
    int heldCount_ = 0;
    Window windows_[kWindows];
};

#endif
