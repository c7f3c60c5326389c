#include "d88_image.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

constexpr int kLargestSizeCode = 23;  // 128 << 23 is the largest positive int piece

}  // namespace

void D88Image::closeImage() {
    file_.close();
    walks_.clear();
    headers_.clear();
    diskCount_ = 0;
    moreDisks_ = false;
}

bool D88Image::open(const char* path) {
    closeImage();
    if (path == nullptr) {
        mediaType_ = -1;
        return true;
    }
    return file_.open(path) && buildDirectory();
}

bool D88Image::openStream(std::FILE* stream) {
    closeImage();
    return file_.adopt(stream) && buildDirectory();
}

bool D88Image::buildDirectory() {
    std::uint8_t header[kDiskHeaderSize];
    std::uint64_t position = 0;
    const auto headerAt = [&](std::uint64_t at) {
        return file_.seekTo(at) && file_.read(header, sizeof header) == sizeof header;
    };
    bool more = true;
    while (more && diskCount_ < kMaxDisks) {
        diskOffsets_[diskCount_] = static_cast<std::uint32_t>(position);
        if (!headerAt(position)) break;
        const std::uint32_t size = DiskHeader::diskSize(header);
        diskSizes_[diskCount_++] = size;
        // A size of 0 would list the same header again and again.
        position += size;
        more = size != 0 && position < kPositionLimit;
    }
    moreDisks_ = more && diskCount_ == kMaxDisks && headerAt(position);
    // A file that cannot be read at all (a directory, an I/O error) is not an
    // image; an empty or short one is, with no disks.
    if (diskCount_ == 0 && file_.readFailed()) {
        const int reason = file_.readError();
        file_.close();
        errno = reason;
        return false;
    }
    return true;
}

bool D88Image::selectDisk(int index) {
    std::uint8_t header[kDiskHeaderSize];
    return selectDisk(index, header);
}

bool D88Image::selectDisk(int index, std::uint8_t* header) {
    if (!file_.isOpen()) return false;
    diskOffset_ = -1;
    mediaType_ = -1;
    diskSize_ = 0;
    diskName_[0] = '\0';
    if (index < 0 || index >= diskCount_) return false;

    const std::uint32_t offset = diskOffsets_[index];
    // The header is read afresh from the file, never from bytes held since
    // the directory was built. What walks found is forgotten too, unless a
    // walk ran on for long: the records of an ordinary disk are no use to the
    // next one, but a chain that the tracks of many disks lead into is.
    file_.discardWindow();
    if (!walks_.holdsRunOver(kLongWalk)) walks_.clear();
    if (!file_.seekTo(offset) || file_.read(header, kDiskHeaderSize) != kDiskHeaderSize) return false;

    diskOffset_ = offset;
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

bool D88Image::trackStart(int track, std::uint64_t& start) const {
    if (!file_.isOpen() || track < 0 || track >= kTrackCount) return false;
    const std::uint32_t offset = trackOffsets_[track];
    if (offset == 0 || offset >= kPositionLimit) return false;
    // The disk size counts as a signed value here: a size of 2^31 or more is
    // negative and admits no track at all.
    if (diskSize_ >= kPositionLimit || offset > diskSize_) return false;
    start = static_cast<std::uint64_t>(diskOffset_) + offset;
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
    return walks_.find(file_, headers_, start, recordId(c, h, r, n), record);
}

int D88Image::readSector(int track, int c, int h, int r, int n, std::uint8_t* dest, int maxBytes) {
    WalkedRecord record;
    if (maxBytes < 0 || !findSector(track, c, h, r, n, record)) return 0;
    const int wanted = std::min<int>(record.header.dataSize, maxBytes);
    if (!file_.seekTo(record.dataPosition())) return 0;
    return static_cast<int>(file_.read(dest, static_cast<std::size_t>(wanted)));
}

WalkEnd D88Image::walkRecords(std::uint64_t start, WalkVisitor& visitor) {
    if (!file_.isOpen()) return WalkEnd::EndOfFile;
    return walks_.walk(file_, headers_, start, visitor);
}

bool D88Image::imageSize(std::uint64_t& size) { return file_.size(size); }

std::size_t D88Image::readImageBytes(std::uint64_t position, std::uint8_t* dest, std::size_t count) {
    return file_.isOpen() && file_.seekTo(position) ? file_.read(dest, count) : 0;
}

int D88Image::listSectorIds(int track, std::uint8_t* dest, int maxBytes) {
    std::uint64_t start = 0;
    if (maxBytes < 0 || !trackStart(track, start)) return 0;
    TrackWalker walker(start);
    WalkedRecord record;
    int written = 0;
    while (std::int64_t{written} + 4 <= maxBytes && walker.next(file_, record)) {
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
        if (readSector(track, c, h, r, n, dest + delivered, piece) < piece) return delivered;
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
