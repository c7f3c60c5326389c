#ifndef TOOL_D88INFO_IDENTITY_FINGERPRINT_TAP_H
#define TOOL_D88INFO_IDENTITY_FINGERPRINT_TAP_H

#include <cstdint>
#include <memory>
#include <vector>

#include "d88/byte_source.h"
#include "tool/d88info/identity/fingerprint.h"
#include "tool/d88info/info_limits.h"

// Takes the fingerprints of an image, and of each of its disks, from the
// bytes the check reads anyway: it sits between the reader and the image's
// source, and digests what the reader fetches in the order of the file. A
// fetch ahead of the digests is kept (at most kMaxAheadBytes, in at most
// kMaxAheadPieces pieces: the directory's disk headers, a track stored out of
// order) until the digests reach it; what the check never fetches (the data
// of large records, padding) is read when a fingerprint is asked for. So
// the fingerprints cost no second read of any byte but, past those bounds,
// bytes fetched far ahead, which are fetched again.
class FingerprintTap : public ByteSource {
public:
    explicit FingerprintTap(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

    std::size_t readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) override;
    bool length(std::uint64_t& bytes) const override { return source_->length(bytes); }
    bool lengthIsReadable() const override { return source_->lengthIsReadable(); }
    FileStatus status() const override { return source_->status(); }
    FileStatus statusNow() const override { return source_->statusNow(); }
    bool holdsAll() const override { return source_->holdsAll(); }

    // Starts the digests once the disks are known: each [offset, offset +
    // size field), in rising order, none overlapping, with the hashes it
    // needs (all where none are said); the file's of `hashes` only. None at
    // all: the tap only hands the bytes on. Until then fetches are kept as if
    // ahead. A disk at the file's start shares the file's digests where the
    // file takes every hash the disk needs.
    struct Stretch {
        std::uint64_t start, end;
        unsigned hashes = kAllHashes;
    };
    void begin(const std::vector<Stretch>& disks, unsigned hashes);
    // Disk `index`'s bytes, cut at the end of the file.
    Fingerprint disk(std::size_t index);
    // The whole file's, as far as the reader reads a file (kReadLimit).
    Fingerprint file();
    // The reason of the first read of its own that failed, or 0.
    int readError() const { return readError_; }

private:
    struct Piece {
        std::uint64_t position;
        std::vector<std::uint8_t> bytes;
    };
    struct Disk {
        Stretch stretch;
        RunningFingerprint running;  // not used where the file's own serve it
        Fingerprint result;
        bool done = false;
        bool sharesFile = false;  // at the file's start, of hashes the file takes too
        // Its CRC32 from the file's, at its start and at its end, where the
        // file takes one too.
        bool crcFromFile = false;
        bool started = false;
        std::uint32_t crcAtStart = 0;
    };
    void offer(std::uint64_t position, const std::uint8_t* bytes, std::size_t count);
    void keepAhead(std::uint64_t position, const std::uint8_t* bytes, std::size_t count);
    void digest(const std::uint8_t* bytes, std::size_t count);
    void closeDisk(Disk& disk);
    // Digests up to `end`, from pieces kept and reads of its own.
    void advanceTo(std::uint64_t end);
    // Digests the pieces kept that the digests have reached.
    void takeKept();

    std::unique_ptr<ByteSource> source_;
    bool begun_ = false;
    bool idle_ = false;           // begun with no hash wanted
    std::uint64_t digested_ = 0;  // bytes [0, digested_) are in the digests
    bool ended_ = false;          // a read of its own found the end of the file
    int readError_ = 0;
    RunningFingerprint file_;
    std::vector<Disk> disks_;
    std::size_t current_ = 0;   // the first disk not yet closed
    std::vector<Piece> ahead_;  // in rising order of position
    std::size_t aheadBytes_ = 0;
};

#endif
