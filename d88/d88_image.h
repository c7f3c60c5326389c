#ifndef D88_D88_IMAGE_H
#define D88_D88_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "d88/byte_source.h"
#include "d88/d88_layout.h"
#include "d88/d88_limits.h"
#include "d88/read_status.h"
#include "d88/walked_record.h"
#include "platform/platform_file.h"

// Reader for D88 floppy-disk images: the directory of the disks in one file,
// selection of a current disk, and sector reads on that disk by C, H, R, N.
//
// Opening reports a ReadStatus, with the system's reason where it fails; every
// other operation reports success as a boolean or as a count of bytes
// delivered, where 0 means nothing was found or read. Nothing is printed, and
// only the walks that hand records to a visitor throw. The directory keeps each disk header as it read it,
// so that no header is read twice; the file and what walks find live in memory
// taken at open (80 KiB) and as walks go (the records walks passed, at most
// 17 MiB, and 512 KiB of record headers); should that memory not be there,
// open fails, or searches read for themselves instead. A read of the file that
// fails is recorded (readError), for the caller to report.
//
// A walk over a track passes at most kMaxTrackRecords records, the most that a
// sector count can name, so no input can make one walk run through the rest of
// a large file; and what walks passed serves every later search, of the same
// track or of any other whose walk meets theirs, so no record header is read
// twice while it is kept.
class D88Image {
public:
    D88Image();
    ~D88Image();
    D88Image(const D88Image&) = delete;
    D88Image& operator=(const D88Image&) = delete;

    // Opens the image and lists its disks; fails, with the reason, when the
    // file cannot be opened or its first bytes cannot be read. The current-disk
    // fields are left alone: select a disk before reading.
    ReadStatus open(const char* path);
    // Closes the image, forgets the directory and the media type; the other
    // fields of the current disk (its name, size, offset and track offsets)
    // are left as they were, but no sector can be read. open(nullptr) is the
    // same.
    void close();
    // Takes an image already opened for reading (a file, or a memory stream)
    // and lists its disks as open does; the reader owns and closes it.
    ReadStatus openStream(std::FILE* stream);
    // The same for any source of bytes (a file, memory, a test's); for none,
    // the reason its maker left in errno.
    ReadStatus openSource(std::unique_ptr<ByteSource> source);
    int diskCount() const { return diskCount_; }
    // Whether the directory stopped at kMaxDisks with another whole disk header
    // behind the last one listed.
    bool holdsMoreDisks() const { return moreDisks_; }
    // Makes disk `index` current, from its header as the directory read it;
    // false (and no current disk) for a bad index.
    bool selectDisk(int index);
    // The 688 bytes of disk `index`'s header as the directory read it;
    // nullptr for an index not listed.
    const std::uint8_t* diskHeaderOf(int index) const;
    void setSectorRange(int first, int last);
    const char* diskName() const { return diskName_; }
    int mediaType() const { return mediaType_; }
    // File position of disk `index`'s header, or -1 for an index not listed.
    std::int64_t diskOffsetOf(int index) const;
    // The size field that the directory read in disk `index`'s header; 0 for
    // an index not listed.
    std::uint32_t diskSizeOf(int index) const;
    // The current disk's size field; 0 with no current disk.
    std::uint32_t diskSize() const { return diskSize_; }
    // The reason (an errno value) of the first read of the image that failed
    // for another reason than its end, since it was opened; 0 for none.
    int readError() const;
    // How many reads of the image have failed since it was opened.
    long readFailures() const;
    // The image file as it was when it was opened, to tell it apart from other
    // files whatever their names.
    FileStatus imageStatus() const;

    // Copies at most maxBytes of the first record of `track` whose ID is
    // (c, h, r, n); returns the bytes delivered. With no `dest`, reads no data
    // and returns how many bytes a read would deliver from the file as it
    // stands (a checker's question, for data a walk has already passed).
    int readSector(int track, int c, int h, int r, int n, std::uint8_t* dest, int maxBytes);
    // Writes C, H, R, N of each record of `track` in stored order, 4 bytes per
    // record; returns the bytes written.
    int listSectorIds(int track, std::uint8_t* dest, int maxBytes);
    // The record a search for (c, h, r, n) on `track` finds, as readSector
    // does, without its data: where its header stands and what it says.
    bool findSector(int track, int c, int h, int r, int n, WalkedRecord& record);
    // How the reader takes a track's offset on the current disk.
    enum class TrackPlace {
        Absent,           // offset 0
        Inside,           // walked, from inside the disk
        AtSizeField,      // walked, from the first byte past the disk
        BeyondSizeField,  // not walked: past the size field, or at or beyond 2 GiB
        DiskTooLarge,     // not walked: no track of a disk whose size field is 2 GiB or more is
    };
    TrackPlace trackPlace(int track) const;
    // The file position of `track`'s first record, where the reader walks the
    // track; false where it does not.
    bool trackStart(int track, std::uint64_t& start) const;
    // How many bytes of a record's data lie inside the current disk: a
    // record whose data runs past the disk's size field holds only those.
    std::uint32_t dataInDisk(const WalkedRecord& record) const;
    // Hands every record of the walk of `track`, as a search walks it (for
    // tools that check an image), to `visitor`; why the walk ended, EndOfFile
    // for a track that is not walked, and where the walk reaches the disk's
    // size field (no record of a disk lies past it, as none of a file lies
    // past its end). May throw std::bad_alloc (the one operation that may).
    WalkEnd walkTrack(int track, WalkVisitor& visitor);
    // The same, where the records before `alone` (where the next track
    // starts) are read straight from the file and not kept for later walks
    // and searches: a checker's one pass over the tracks of a disk.
    WalkEnd walkTrack(int track, WalkVisitor& visitor, std::uint64_t alone);
    // The same for the walk from any file position.
    WalkEnd walkRecords(std::uint64_t start, WalkVisitor& visitor);
    // The length of the image; false when it cannot be told.
    bool imageSize(std::uint64_t& size);
    // The `count` bytes at `position` where the reader holds them in memory
    // at the moment (what the last walk step read), without a read; nullptr
    // where it does not.
    const std::uint8_t* bytesInView(std::uint64_t position, std::size_t count) const;
    // Bytes of the image at a file position (a walked record's data, what
    // follows the last disk); returns how many arrived.
    std::size_t readImageBytes(std::uint64_t position, std::uint8_t* dest, std::size_t count);

    // Reads `total` bytes of consecutive sectors starting at (c, h, r, n),
    // stepping through the sector range across sides and cylinders; returns
    // the bytes of the pieces that arrived whole. With no `dest`, measures as
    // readSector does.
    int readSectors(int track, int c, int h, int r, int n, std::uint8_t* dest, int total);
    // Steps a sector address to the one that a span reads next: the next R, or
    // after the last sector number the first one of the other side, and after
    // head 1 the next cylinder.
    void stepSector(int& track, int& c, int& h, int& r) const;

    static constexpr int kMaxTrackRecords = kMaxWalkRecords;
    // The sector range of a reader that was never given another.
    static constexpr int kDefaultFirstSector = 1;
    static constexpr int kDefaultLastSector = 16;

private:
    struct Parts;

    // Lets go of the file and of everything read from it.
    void closeImage();
    ReadStatus buildDirectory();
    // Whether only zero bytes follow `position`, to the file's end or for
    // kPaddingLooked bytes, the most the directory looks at.
    bool zerosToTheEnd(std::uint64_t position);
    static constexpr std::uint64_t kPaddingLooked = 1 << 20;
    bool isOpen() const;
    // The file position of the current disk's size field: its records all
    // lie before it.
    std::uint64_t diskEnd() const { return static_cast<std::uint64_t>(diskOffset_) + diskSize_; }

    std::unique_ptr<Parts> parts_;  // the file and what walks found; taken at open
    int diskCount_ = 0;
    bool moreDisks_ = false;
    int firstSector_ = kDefaultFirstSector;
    int lastSector_ = kDefaultLastSector;
    std::uint32_t diskOffsets_[kMaxDisks] = {};
    std::uint32_t diskSizes_[kMaxDisks] = {};
    // As the directory read them; the last one is the header behind the 64th
    // disk, where there is one.
    std::uint8_t diskHeaders_[kMaxDisks + 1][kDiskHeaderSize] = {};
    std::uint32_t diskSize_ = 0;
    std::int64_t diskOffset_ = 0;
    std::uint32_t trackOffsets_[kTrackCount] = {};
    int mediaType_ = -1;
    // The length of the file when the current disk was selected, for reads
    // that measure; kUnknownLength where only reading tells.
    static constexpr std::uint64_t kUnknownLength = UINT64_MAX;
    std::uint64_t measuredLength_ = kUnknownLength;
    char diskName_[DiskHeader::kNameSize + 1] = {};
};

#endif
