#ifndef D88_D88_IMAGE_H
#define D88_D88_IMAGE_H

#include <cstdint>
#include <cstdio>

#include "d88_layout.h"
#include "image_file.h"
#include "platform_file.h"
#include "track_walker.h"
#include "walk_store.h"

// Reader for D88 floppy-disk images: the directory of the disks in one file,
// selection of a current disk, and sector reads on that disk by C, H, R, N.
//
// Every operation reports success as a boolean or as a count of bytes
// delivered, where 0 means nothing was found or read. Nothing throws and
// nothing is printed. The directory and the disk's fields are fixed and
// inline; what walks find is kept in memory taken as they go (the records of
// WalkStore, at most 17 MiB, and 512 KiB of record headers), and should that
// memory not be there, searches read for themselves instead. A read of the
// file that fails is recorded (readError), for the caller to report.
//
// A walk over a track passes at most kMaxTrackRecords records, the most that a
// sector count can name, so no input can make one walk run through the rest of
// a large file; and what walks passed serves every later search, of the same
// track or of any other whose walk meets theirs, so no record header is read
// twice while it is kept.
class D88Image {
public:
    D88Image() = default;
    D88Image(const D88Image&) = delete;
    D88Image& operator=(const D88Image&) = delete;

    // With a path: opens the image and lists its disks; false (errno says
    // why) when the file cannot be opened or its first bytes cannot be read. With nullptr: closes
    // the image, forgets the directory and the media type, and returns true;
    // the other fields of the current disk (its name, size, offset and track
    // offsets) are left as they were, but no sector can be read. With a path,
    // the current-disk fields are left alone: select a disk before reading.
    bool open(const char* path);
    // Takes an image already opened for reading (a file, or a memory stream)
    // and lists its disks as open does; the reader owns and closes it.
    bool openStream(std::FILE* stream);
    int diskCount() const { return diskCount_; }
    // Whether the directory stopped at kMaxDisks with another whole disk header
    // behind the last one listed.
    bool holdsMoreDisks() const { return moreDisks_; }
    // Makes disk `index` current; false (and no current disk) for a bad index
    // or a header that can no longer be read whole.
    bool selectDisk(int index);
    // The same, copying the 688 bytes of the header it read into `header`.
    bool selectDisk(int index, std::uint8_t* header);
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
    int readError() const { return file_.readError(); }
    // How many reads of the image have failed since it was opened.
    long readFailures() const { return file_.readFailures(); }
    // The image file as it was when it was opened, to tell it apart from other
    // files whatever their names.
    const FileStatus& imageStatus() const { return file_.status(); }

    // Copies at most maxBytes of the first record of `track` whose ID is
    // (c, h, r, n); returns the bytes delivered.
    int readSector(int track, int c, int h, int r, int n, std::uint8_t* dest, int maxBytes);
    // Writes C, H, R, N of each record of `track` in stored order, 4 bytes per
    // record; returns the bytes written.
    int listSectorIds(int track, std::uint8_t* dest, int maxBytes);
    // The record a search for (c, h, r, n) on `track` finds, as readSector
    // does, without its data: where its header stands and what it says.
    bool findSector(int track, int c, int h, int r, int n, WalkedRecord& record);
    // Hands every record of the walk from a file position to `visitor`, as a
    // search walks it (for tools that check an image); why the walk ended. The
    // track guard is the caller's. May throw std::bad_alloc (WalkStore::walk).
    WalkEnd walkRecords(std::uint64_t start, WalkVisitor& visitor);
    // The length of the image; false when it cannot be told.
    bool imageSize(std::uint64_t& size);
    // Bytes of the image at a file position (a walked record's data, what
    // follows the last disk); returns how many arrived.
    std::size_t readImageBytes(std::uint64_t position, std::uint8_t* dest, std::size_t count);

    // Reads `total` bytes of consecutive sectors starting at (c, h, r, n),
    // stepping through the sector range across sides and cylinders; returns
    // the bytes of the pieces that arrived whole.
    int readSectors(int track, int c, int h, int r, int n, std::uint8_t* dest, int total);
    // Steps a sector address to the one that a span reads next: the next R, or
    // after the last sector number the first one of the other side, and after
    // head 1 the next cylinder.
    void stepSector(int& track, int& c, int& h, int& r) const;

    static constexpr int kMaxTrackRecords = TrackWalker::kMaxRecords;
    // The sector range of a reader that was never given another.
    static constexpr int kDefaultFirstSector = 1;
    static constexpr int kDefaultLastSector = 16;

private:
    // What walks found is kept for the next disk where a walk ran this long:
    // the disks of a crafted image may all lead into one chain of records.
    static constexpr std::size_t kLongWalk = 1024;

    // Lets go of the file and of everything read from it.
    void closeImage();
    bool buildDirectory();
    // The file position of `track`'s first record, after the checks that a
    // track must pass; false when it has none.
    bool trackStart(int track, std::uint64_t& start) const;

    ImageFile file_;
    int diskCount_ = 0;
    bool moreDisks_ = false;
    int firstSector_ = kDefaultFirstSector;
    int lastSector_ = kDefaultLastSector;
    std::uint32_t diskOffsets_[kMaxDisks] = {};
    std::uint32_t diskSizes_[kMaxDisks] = {};
    std::uint32_t diskSize_ = 0;
    std::int64_t diskOffset_ = 0;
    std::uint32_t trackOffsets_[kTrackCount] = {};
    int mediaType_ = -1;
    char diskName_[DiskHeader::kNameSize + 1] = {};

    WalkStore walks_;
    HeaderCache headers_;
};

#endif
