#include "d88/d88_image.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <new>

#include "d88/header_cache.h"
#include "d88/image_file.h"
#include "d88/track_walker.h"
#include "d88/walk_store.h"

namespace {

constexpr int kLargestSizeCode = 23;  // 128 << 23 is the largest positive int piece

bool isBlank(const std::uint8_t* header) {
    return std::all_of(header, header + kDiskHeaderSize, [](std::uint8_t b) { return b == 0; });
}

// Hands a walk's records to `inner` while they lie inside the disk: the
// records of a track end at the disk's size field, and what follows (another
// disk, padding) is never a record of it.
class WithinDisk : public WalkVisitor {
public:
    WithinDisk(WalkVisitor& inner, std::uint64_t end) : inner_(inner), end_(end) {}
    bool visit(const WalkedRecord& record, const WalkedRecord* firstCopy) override {
        if (record.dataPosition() > end_) {
            pastEnd_ = true;
            return false;
        }
        next_ = record.nextHeader();
        stopped_ = !inner_.visit(record, firstCopy);
        return !stopped_;
    }
    // Why the walk from `start` ended: where the header that ended it (or
    // was never read whole) lies across the disk's end or past it, at the
    // disk's end, as at the file's.
    WalkEnd ended(WalkEnd end, std::uint64_t start) const {
        if (stopped_) return end;
        if (pastEnd_) return WalkEnd::EndOfFile;
        const std::uint64_t next = next_ != kNone ? next_ : start;
        const bool headerOut = next + kSectorHeaderSize > end_;
        return headerOut && (end == WalkEnd::CountZero || end == WalkEnd::EndOfFile) ? WalkEnd::EndOfFile : end;
    }

private:
    static constexpr std::uint64_t kNone = UINT64_MAX;
    WalkVisitor& inner_;
    const std::uint64_t end_;
    std::uint64_t next_ = kNone;  // where the header after the last one handed on lies
    bool pastEnd_ = false;        // a record past the end was met
    bool stopped_ = false;        // `inner_` stopped the walk
};

}  // namespace

static_assert(D88Image::kMaxTrackRecords == TrackWalker::kMaxRecords, "one bound of a walk");

struct D88Image::Parts {
    ImageFile file;
    WalkStore walks;
    HeaderCache headers;
};

D88Image::D88Image() = default;
D88Image::~D88Image() = default;

bool D88Image::isOpen() const { return parts_ != nullptr && parts_->file.isOpen(); }

void D88Image::closeImage() {
    if (parts_ != nullptr) {
        parts_->file.close();
        parts_->walks.clear();
        parts_->headers.clear();
    }
    diskCount_ = 0;
    moreDisks_ = false;
}

void D88Image::close() {
    closeImage();
    mediaType_ = -1;
}

ReadStatus D88Image::open(const char* path) {
    if (path == nullptr) {
        close();
        return ReadStatus();
    }
    errno = 0;  // a failure the system gives no reason for reads as EIO
    return openSource(fileSource(path, kReadLimit));
}

ReadStatus D88Image::openStream(std::FILE* stream) {
    errno = 0;
    return openSource(streamSource(stream, kReadLimit));
}

ReadStatus D88Image::openSource(std::unique_ptr<ByteSource> source) {
    const int reason = errno;  // what left no source
    closeImage();
    if (source == nullptr) return ReadStatus::failed(reason);
    if (parts_ == nullptr) parts_.reset(new (std::nothrow) Parts);
    if (parts_ == nullptr) return ReadStatus::failed(ENOMEM);
    const ReadStatus adopted = parts_->file.adopt(std::move(source));
    return adopted ? buildDirectory() : adopted;
}

ReadStatus D88Image::buildDirectory() {
    ImageFile& file = parts_->file;
    // Each header is read exactly, and held for later reads: so is the piece
    // of one that ends the file, what follows the last disk. (A size of 0 ends
    // the directory, so no header is listed twice.)
    const auto headerAt = [&](std::uint64_t at, int slot) {
        if (!file.seekTo(at)) return false;
        const std::size_t got = file.readExactly(diskHeaders_[slot], kDiskHeaderSize);
        file.hold(at, diskHeaders_[slot], got);
        return got == kDiskHeaderSize;
    };
    std::uint64_t position = 0;
    bool more = true;
    while (more && diskCount_ < kMaxDisks) {
        diskOffsets_[diskCount_] = static_cast<std::uint32_t>(position);
        if (!headerAt(position, diskCount_)) break;
        // Zeros that end the file after a disk are padding (a dump rounded up
        // to a block), not a disk of no name, no size and no tracks.
        if (diskCount_ > 0 && isBlank(diskHeaders_[diskCount_]) && zerosToTheEnd(position + kDiskHeaderSize)) break;
        const std::uint32_t size = DiskHeader::diskSize(diskHeaders_[diskCount_]);
        diskSizes_[diskCount_++] = size;
        // A size of 0 would list the same header again and again.
        position += size;
        more = size != 0 && position < kPositionLimit;
    }
    moreDisks_ = more && diskCount_ == kMaxDisks && headerAt(position, kMaxDisks);
    // A file that cannot be read at all (a directory, an I/O error) is not an
    // image; an empty or short one is, with no disks.
    if (diskCount_ == 0 && file.readFailed()) {
        const int reason = file.readError();
        file.close();
        return ReadStatus::failed(reason);
    }
    return ReadStatus();
}

bool D88Image::zerosToTheEnd(std::uint64_t position) {
    ImageFile& file = parts_->file;
    if (!file.seekTo(position)) return false;
    std::uint8_t piece[4096];
    for (std::uint64_t looked = 0; looked < kPaddingLooked;) {
        const std::size_t got = file.read(piece, sizeof piece);
        if (!std::all_of(piece, piece + got, [](std::uint8_t b) { return b == 0; })) return false;
        if (got < sizeof piece) return !file.readFailed();
        looked += got;
    }
    return true;
}

const std::uint8_t* D88Image::diskHeaderOf(int index) const {
    return isOpen() && index >= 0 && index < diskCount_ ? diskHeaders_[index] : nullptr;
}

bool D88Image::selectDisk(int index) {
    if (!isOpen()) return false;
    diskOffset_ = -1;
    mediaType_ = -1;
    diskSize_ = 0;
    diskName_[0] = '\0';
    if (index < 0 || index >= diskCount_) return false;

    const std::uint32_t offset = diskOffsets_[index];
    const std::uint8_t* header = diskHeaders_[index];
    // What walks found is forgotten, unless a walk ran on for long: the
    // records of an ordinary disk are no use to the next one, but a chain that
    // the tracks of many disks lead into is.
    if (!parts_->walks.holdsRunOver(kLongWalk)) parts_->walks.clear();

    diskOffset_ = offset;
    // What a measured read of this disk counts on: the file's length now.
    std::uint64_t fileLength = 0;
    measuredLength_ = parts_->file.regularSize(fileLength) ? fileLength : kUnknownLength;
    for (int track = 0; track < kTrackCount; ++track) {
        trackOffsets_[track] = DiskHeader::trackOffset(header, track);
    }
    mediaType_ = header[DiskHeader::kMediaTypeOffset];
    diskSize_ = DiskHeader::diskSize(header);
    int length = 0;
    while (length < DiskHeader::kNameSize && header[DiskHeader::kNameOffset + length] != 0) {
        diskName_[length] = static_cast<char>(header[DiskHeader::kNameOffset + length]);
        ++length;
    }
    diskName_[length] = '\0';
    return true;
}

void D88Image::setSectorRange(int first, int last) {
    firstSector_ = first;
    lastSector_ = last;
}

D88Image::TrackPlace D88Image::trackPlace(int track) const {
    if (!isOpen() || track < 0 || track >= kTrackCount || trackOffsets_[track] == 0) return TrackPlace::Absent;
    const std::uint32_t offset = trackOffsets_[track];
    // The disk size counts as a signed value here: a size of 2^31 or more is
    // negative and admits no track at all.
    if (diskSize_ >= kPositionLimit) return TrackPlace::DiskTooLarge;
    if (offset >= kPositionLimit || offset > diskSize_) return TrackPlace::BeyondSizeField;
    return offset == diskSize_ ? TrackPlace::AtSizeField : TrackPlace::Inside;
}

bool D88Image::trackStart(int track, std::uint64_t& start) const {
    const TrackPlace place = trackPlace(track);
    if (place != TrackPlace::Inside && place != TrackPlace::AtSizeField) return false;
    start = static_cast<std::uint64_t>(diskOffset_) + trackOffsets_[track];
    return true;
}

namespace {

bool isByte(int value) { return value >= 0 && value <= 255; }

}  // namespace

bool D88Image::findSector(int track, int c, int h, int r, int n, WalkedRecord& record) {
    std::uint64_t start = 0;
    if (!trackStart(track, start)) return false;
    // The ID bytes of a record are 0 to 255: no record matches anything else.
    if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) return false;
    // The walk's records are in file order: one found past the disk's end
    // means none inside it.
    return parts_->walks.find(parts_->file, parts_->headers, start, recordId(c, h, r, n), record) &&
           record.dataPosition() <= diskEnd();
}

std::uint32_t D88Image::dataInDisk(const WalkedRecord& record) const {
    const std::uint64_t end = diskEnd();
    const std::uint64_t at = record.dataPosition();
    return at >= end ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(record.header.dataSize, end - at));
}

int D88Image::readSector(int track, int c, int h, int r, int n, std::uint8_t* dest, int maxBytes) {
    WalkedRecord record;
    if (maxBytes < 0 || !findSector(track, c, h, r, n, record)) return 0;
    const int wanted = std::min<int>(static_cast<int>(dataInDisk(record)), maxBytes);
    ImageFile& file = parts_->file;
    if (dest == nullptr && measuredLength_ != kUnknownLength) {
        const std::uint64_t end = std::min(measuredLength_, ImageFile::kReadLimit);
        const std::uint64_t at = record.dataPosition();
        return at >= end ? 0 : static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(wanted), end - at));
    }
    if (!file.seekTo(record.dataPosition())) return 0;
    if (dest != nullptr) return static_cast<int>(file.read(dest, static_cast<std::size_t>(wanted)));
    // A stream of no known length is measured by reading it.
    std::uint8_t piece[4096];
    int got = 0;
    while (got < wanted) {
        const auto asked = static_cast<std::size_t>(std::min<int>(sizeof piece, wanted - got));
        const std::size_t arrived = file.read(piece, asked);
        got += static_cast<int>(arrived);
        if (arrived < asked) break;
    }
    return got;
}

WalkEnd D88Image::walkTrack(int track, WalkVisitor& visitor) { return walkTrack(track, visitor, 0); }

WalkEnd D88Image::walkTrack(int track, WalkVisitor& visitor, std::uint64_t alone) {
    std::uint64_t start = 0;
    if (!trackStart(track, start) || !isOpen()) return WalkEnd::EndOfFile;
    WithinDisk within(visitor, diskEnd());
    const WalkEnd end = alone <= start ? parts_->walks.walk(parts_->file, parts_->headers, start, within)
                                       : parts_->walks.walk(parts_->file, parts_->headers, start, within, alone);
    return within.ended(end, start);
}

WalkEnd D88Image::walkRecords(std::uint64_t start, WalkVisitor& visitor) {
    if (!isOpen()) return WalkEnd::EndOfFile;
    return parts_->walks.walk(parts_->file, parts_->headers, start, visitor);
}

bool D88Image::imageSize(std::uint64_t& size) { return parts_ != nullptr && parts_->file.size(size); }

const std::uint8_t* D88Image::bytesInView(std::uint64_t position, std::size_t count) const {
    return parts_ != nullptr ? parts_->file.windowBytes(position, count) : nullptr;
}

std::size_t D88Image::readImageBytes(std::uint64_t position, std::uint8_t* dest, std::size_t count) {
    return isOpen() && parts_->file.seekTo(position) ? parts_->file.read(dest, count) : 0;
}

int D88Image::readError() const { return parts_ != nullptr ? parts_->file.readError() : 0; }

long D88Image::readFailures() const { return parts_ != nullptr ? parts_->file.readFailures() : 0; }

FileStatus D88Image::imageStatus() const { return parts_ != nullptr ? parts_->file.status() : FileStatus{}; }

int D88Image::listSectorIds(int track, std::uint8_t* dest, int maxBytes) {
    std::uint64_t start = 0;
    if (maxBytes < 0 || !trackStart(track, start)) return 0;
    TrackWalker walker(start);
    WalkedRecord record;
    int written = 0;
    while (std::int64_t{written} + 4 <= maxBytes && walker.next(parts_->file, record) &&
           record.dataPosition() <= diskEnd()) {
        const SectorHeader& h = record.header;
        dest[written] = h.c;
        dest[written + 1] = h.h;
        dest[written + 2] = h.r;
        dest[written + 3] = h.n;
        written += 4;
    }
    return written;
}

int D88Image::readSectors(int track, int c, int h, int r, int n, std::uint8_t* dest, int total) {
    if (n < 0 || n > kLargestSizeCode) return 0;
    int piece = 128 << n;
    int delivered = 0;
    while (delivered < total) {
        piece = std::min(piece, total - delivered);
        if (readSector(track, c, h, r, n, dest != nullptr ? dest + delivered : nullptr, piece) < piece) {
            return delivered;
        }
        delivered += piece;
        // A piece was found, so c, h, r and track are all within a byte or the
        // track table here and cannot overflow.
        stepSector(track, c, h, r);
    }
    return delivered;
}

void D88Image::stepSector(int& track, int& c, int& h, int& r) const {
    if (r == lastSector_) {
        ++track;
        if (h == 0) {
            h = 1;
        } else {
            h = 0;
            ++c;
        }
        r = firstSector_;
    } else {
        ++r;
    }
}

std::int64_t D88Image::diskOffsetOf(int index) const {
    return index >= 0 && index < diskCount_ ? std::int64_t{diskOffsets_[index]} : -1;
}

std::uint32_t D88Image::diskSizeOf(int index) const { return index >= 0 && index < diskCount_ ? diskSizes_[index] : 0; }
