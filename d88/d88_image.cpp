#include "d88_image.h"

#include <algorithm>
#include <iterator>

namespace {

// Header positions, track offsets and disk sizes at or above this bound would
// be negative as signed 32-bit values; such a disk or track is not read.
constexpr std::uint64_t kPositionLimit = 0x80000000u;
constexpr int kLargestSizeCode = 23;  // 128 << 23 is the largest positive int piece

}  // namespace

bool D88Image::open(const char* path) {
    file_.close();
    forgetWalks();
    diskCount_ = 0;
    if (path == nullptr) {
        mediaType_ = -1;
        return true;
    }
    return file_.open(path) && buildDirectory();
}

bool D88Image::openStream(std::FILE* stream) {
    file_.close();
    forgetWalks();
    diskCount_ = 0;
    return file_.adopt(stream) && buildDirectory();
}

bool D88Image::buildDirectory() {
    std::uint8_t header[kDiskHeaderSize];
    std::uint64_t position = 0;
    while (diskCount_ < kMaxDisks) {
        diskOffsets_[diskCount_] = static_cast<std::uint32_t>(position);
        if (!file_.seekTo(position) || file_.read(header, sizeof header) != sizeof header) break;
        ++diskCount_;
        const std::uint32_t size = DiskHeader::diskSize(header);
        // A size of 0 would list the same header again and again.
        if (size == 0) break;
        position += size;
        if (position >= kPositionLimit) break;
    }
    // A file that cannot be read at all (a directory, an I/O error) is not an
    // image; an empty or short one is, with no disks.
    if (diskCount_ == 0 && file_.readFailed()) {
        file_.close();
        return false;
    }
    return true;
}

bool D88Image::selectDisk(int index) {
    if (!file_.isOpen()) return false;
    diskOffset_ = -1;
    mediaType_ = -1;
    diskSize_ = 0;
    diskName_[0] = '\0';
    if (index < 0 || index >= diskCount_) return false;

    std::uint8_t header[kDiskHeaderSize];
    const std::uint32_t offset = diskOffsets_[index];
    // The header is read afresh from the file, never from bytes held since
    // the directory was built; the same goes for what walks found.
    file_.discardWindow();
    forgetWalks();
    if (!file_.seekTo(offset) || file_.read(header, sizeof header) != sizeof header) return false;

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

bool D88Image::seekToTrack(int track) {
    std::uint64_t start = 0;
    return trackStart(track, start) && file_.seekTo(start);
}

void TrackWalkMemo::start(std::uint64_t position, int cylinder, int head, int sizeCode) {
    inUse = true;
    trackStart = position;
    c = cylinder;
    h = head;
    n = sizeCode;
    nextHeader = position;
    nextIndex = 0;
    ended = false;
    std::fill(std::begin(firstHeader), std::end(firstHeader), 0);
}

TrackWalkMemo& D88Image::memoFor(std::uint64_t start, int c, int h, int n) {
    for (TrackWalkMemo& memo : memos_) {
        if (memo.holds(start, c, h, n)) return memo;
    }
    TrackWalkMemo& memo = memos_[nextMemo_];
    nextMemo_ = (nextMemo_ + 1) % kMemoCount;
    memo.start(start, c, h, n);
    return memo;
}

void D88Image::forgetWalks() {
    for (TrackWalkMemo& memo : memos_) memo.inUse = false;
}

namespace {

bool isByte(int value) { return value >= 0 && value <= 255; }

}  // namespace

int D88Image::readSector(int track, int c, int h, int r, int n, std::uint8_t* dest, int maxBytes) {
    std::uint64_t start = 0;
    if (maxBytes < 0 || !trackStart(track, start)) return 0;
    // The ID bytes of a record are 0 to 255: no record matches anything else.
    if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) return 0;

    TrackWalkMemo& memo = memoFor(start, c, h, n);
    // Copies the data of the record whose header stands at `header`.
    const auto deliver = [&](std::uint64_t header, std::uint16_t dataSize) {
        const int wanted = std::min<int>(dataSize, maxBytes);
        if (!file_.seekTo(header + kSectorHeaderSize)) return 0;
        return static_cast<int>(file_.read(dest, static_cast<std::size_t>(wanted)));
    };
    if (memo.firstHeader[r] != 0) return deliver(memo.firstHeader[r] - 1, memo.dataSize[r]);
    if (memo.ended) return 0;

    // Go on from where the last walk of this track stopped. The count is taken
    // afresh from every header; the walk ends when the record index reaches
    // the count of the header just read, or after the most records a count
    // can name.
    std::uint64_t header = memo.nextHeader;
    if (!file_.seekTo(header)) {
        memo.ended = true;
        return 0;
    }
    std::uint8_t raw[kSectorHeaderSize];
    for (std::int32_t i = memo.nextIndex;; ++i) {
        if (file_.read(raw, sizeof raw) != sizeof raw) {
            // A failed read may succeed another time; the end of the file not.
            memo.nextHeader = header;
            memo.nextIndex = i;
            memo.ended = !file_.readFailed();
            return 0;
        }
        const SectorHeader sector = SectorHeader::decode(raw);
        if (sector.sectorCount == 0) {
            memo.ended = true;
            return 0;
        }
        const bool last = i == sector.sectorCount - 1 || i == kMaxTrackRecords - 1;
        const std::uint64_t next = header + kSectorHeaderSize + sector.dataSize;
        if (sector.c == c && sector.h == h && sector.n == n && memo.firstHeader[sector.r] == 0) {
            memo.firstHeader[sector.r] = header + 1;
            memo.dataSize[sector.r] = sector.dataSize;
            if (sector.r == r) {
                memo.nextHeader = next;
                memo.nextIndex = i + 1;
                memo.ended = last;
                return deliver(header, sector.dataSize);
            }
        }
        file_.skip(sector.dataSize);
        header = next;
        if (last) {
            memo.ended = true;
            return 0;
        }
    }
}

int D88Image::walkTrack(int track, TrackRecord* records, int maxRecords, WalkEnd& end) {
    end = WalkEnd::NoTrack;
    std::uint64_t header = 0;
    if (!trackStart(track, header) || !file_.seekTo(header)) return 0;
    std::uint8_t raw[kSectorHeaderSize];
    int listed = 0;
    for (std::int32_t i = 0;; ++i) {
        if (listed == maxRecords) {
            end = WalkEnd::Bound;
            return listed;
        }
        const int readErrorBefore = file_.readError();
        if (file_.read(raw, sizeof raw) != sizeof raw) {
            end = file_.readError() != readErrorBefore ? WalkEnd::ReadError : WalkEnd::EndOfFile;
            return listed;
        }
        const SectorHeader sector = SectorHeader::decode(raw);
        if (sector.sectorCount == 0) {
            end = WalkEnd::CountZero;
            return listed;
        }
        // How much of the data the file holds: read past it in pieces.
        std::uint32_t present = 0;
        std::uint8_t skipped[256];
        while (present < sector.dataSize) {
            const std::size_t piece = std::min<std::size_t>(sizeof skipped, sector.dataSize - present);
            const std::size_t got = file_.read(skipped, piece);
            present += static_cast<std::uint32_t>(got);
            if (got < piece) break;
        }
        records[listed++] = TrackRecord{header, sector, present};
        header += kSectorHeaderSize + sector.dataSize;
        if (!file_.seekTo(header)) {
            end = WalkEnd::EndOfFile;
            return listed;
        }
        if (i == sector.sectorCount - 1) {
            end = WalkEnd::CountReached;
            return listed;
        }
        if (i == kMaxTrackRecords - 1) {
            end = WalkEnd::Bound;
            return listed;
        }
    }
}

bool D88Image::readDiskHeader(int index, std::uint8_t* header) {
    if (!file_.isOpen() || index < 0 || index >= diskCount_) return false;
    file_.discardWindow();
    return file_.seekTo(diskOffsets_[index]) && file_.read(header, kDiskHeaderSize) == kDiskHeaderSize;
}

bool D88Image::imageSize(std::uint64_t& size) { return file_.size(size); }

std::size_t D88Image::readImageBytes(std::uint64_t position, std::uint8_t* dest, std::size_t count) {
    return file_.isOpen() && file_.seekTo(position) ? file_.read(dest, count) : 0;
}

int D88Image::listSectorIds(int track, std::uint8_t* dest, int maxBytes) {
    if (maxBytes < 0 || !seekToTrack(track)) return 0;
    std::uint8_t raw[kSectorHeaderSize];
    int written = 0;
    for (std::int32_t i = 0; std::int64_t{written} + 4 <= maxBytes; ++i) {
        if (file_.read(raw, sizeof raw) != sizeof raw) break;
        const SectorHeader sector = SectorHeader::decode(raw);
        if (sector.sectorCount == 0) break;
        std::copy(raw, raw + 4, dest + written);
        written += 4;
        file_.skip(sector.dataSize);
        if (i == sector.sectorCount - 1 || i == kMaxTrackRecords - 1) break;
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
